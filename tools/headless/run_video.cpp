/*
 * Feeds a run's frames and tones into a video file as they arrive. The follower's callbacks hand
 * pictures to showFrames and tones to wave_; showFrames also drives the sound, rendering it up to
 * a point that trails the pictures, and finish renders the rest. Call follow before the run and
 * finish after it.
 */
#include "run_video.h"

#include <algorithm>

namespace pinwheel::runner {

namespace {

// The sound is rendered this far behind the pictures: a program schedules a tone at most the
// machine's catch-up on real time (50 ms) after its start, and the tone must be in the
// schedule before its first sample is made.
constexpr Nanoseconds soundBehindPictures = 100 * nanosecondsPerMillisecond;
constexpr std::size_t soundChunkSamples = 4'800;

bool samePicture(const headless::PresentedFrame& a, const headless::PresentedFrame& b) {
    return a.width == b.width && a.height == b.height && a.pixels == b.pixels &&
           a.palette == b.palette;
}

}  // namespace

RunVideo::RunVideo(const std::string& path, VideoContainer container, int framesPerSecond)
    : framesPerSecond_(framesPerSecond),
      file_(path, container, {width, height, framesPerSecond, sampleRateHz}),
      samples_(soundChunkSamples) {}

void RunVideo::follow(Platform& platform) {
    headless::RunFollower follower;
    follower.framesPerSecond = framesPerSecond_;
    follower.framesShown = [this](const headless::PresentedFrame& frame, std::int64_t moments) {
        showFrames(frame, moments);
    };
    follower.toneScheduled = [this](const Tone& tone) { wave_.schedule(tone); };
    follower.tonesSilenced = [this](Nanoseconds from) { wave_.silence(from); };
    headless::followRun(platform, std::move(follower));
}

template <typename Step>
void RunVideo::write(Step step) {
    // After a failure the later steps are skipped, file_.finish() included, so failure_ keeps the
    // first reason. Exceptions other than VideoError pass through.
    if (failure_) {
        return;
    }
    try {
        step();
    } catch (const VideoError& error) {
        failure_ = error.what();
    }
}

void RunVideo::showFrames(const headless::PresentedFrame& frame, std::int64_t moments) {
    write([&] {
        // An unchanged frame is not drawn again, which relies on the planes still holding the last
        // picture. pictureDrawn_ forces the first draw, as a first frame might equal the initial
        // drawn_.
        if (!pictureDrawn_ || !samePicture(frame, drawn_)) {
            if (frame.pixels.empty()) {
                picture_.drawBlack(file_.picture());
            } else {
                picture_.draw(frame.width, frame.height, frame.pixels, frame.palette,
                              file_.picture());
            }
            drawn_ = frame;
            pictureDrawn_ = true;
        }
        file_.addFrames(moments);
        const Nanoseconds shownUntil =
            file_.framesAdded() * nanosecondsPerSecond / framesPerSecond_;
        // At 60 frames a second, 30 frames end at 500 ms, so the sound is made up to 400 ms.
        soundUntilSample(wave_.sampleAt(shownUntil - soundBehindPictures));
    });
}

void RunVideo::soundUntilSample(std::int64_t endSample) {
    // From sample 0 to 10,000 this renders chunks of 4,800, 4,800 and 400; an end at or before
    // nextSample_ renders nothing.
    while (nextSample_ < endSample) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(
            endSample - nextSample_, static_cast<std::int64_t>(samples_.size())));
        const std::span<std::int16_t> chunk(samples_.data(), count);
        wave_.render(nextSample_, chunk);
        file_.addSound(chunk);
        nextSample_ += static_cast<std::int64_t>(count);
    }
}

std::optional<std::string> RunVideo::finish() {
    write([&] {
        // The sound as long as the pictures.
        soundUntilSample(file_.framesAdded() * sampleRateHz / framesPerSecond_);
        file_.finish();
    });
    return failure_;
}

}  // namespace pinwheel::runner
