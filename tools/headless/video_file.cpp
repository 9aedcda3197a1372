#include "video_file.h"

#include <utility>

extern "C" {
#include <libavutil/frame.h>
}

namespace pinwheel::runner {

namespace {

// Enough to keep the encoding thread busy through a picture that takes long to encode.
constexpr std::size_t mostHanded = 16;

}  // namespace

VideoFile::VideoFile(const std::string& path, VideoContainer container, const VideoFormat& format)
    : encoders_(path, container, format) {
    for (Picture& picture : pictures_) {
        picture.reset(encoders_.newPicture());
    }
    encoding_ = std::thread([this] { encodeHanded(); });
}

VideoFile::~VideoFile() {
    stopEncoding();
}

void VideoFile::FreePicture::operator()(AVFrame* picture) const {
    av_frame_free(&picture);
}

PicturePlanes VideoFile::picture() {
    std::unique_lock lock(mutex_);
    // A picture is free once no work and no encoder holds a reference to it; only this
    // thread adds references, so it stays free until it is handed on.
    const auto freePicture = [&] {
        drawn_ = nullptr;
        for (const Picture& picture : pictures_) {
            if (av_frame_is_writable(picture.get()) != 0) {
                drawn_ = picture.get();
            }
        }
        return drawn_ != nullptr;
    };
    changed_.wait(lock, [&] { return failed_ || freePicture(); });
    if (failed_) {
        throw VideoError(failure_);
    }
    return VideoEncoders::planesOf(drawn_);
}

void VideoFile::addFrames(std::int64_t count) {
    Work work;
    work.picture.reset(av_frame_clone(drawn_));
    if (!work.picture) {
        throw VideoError("no memory for a picture");
    }
    work.frames = count;
    frames_ += count;
    hand(std::move(work));
}

void VideoFile::addSound(std::span<const std::int16_t> samples) {
    Work work;
    work.sound.assign(samples.begin(), samples.end());
    hand(std::move(work));
}

void VideoFile::finish() {
    stopEncoding();
    throwIfFailed();
    encoders_.finish();
}

void VideoFile::hand(Work work) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || handed_.size() < mostHanded; });
    if (failed_) {
        throw VideoError(failure_);
    }
    handed_.push_back(std::move(work));
    changed_.notify_all();
}

void VideoFile::encodeHanded() {
    for (;;) {
        Work work;
        bool failed = false;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return !handed_.empty(); });
            work = std::move(handed_.front());
            handed_.pop_front();
            failed = failed_;
            changed_.notify_all();
        }
        if (work.end) {
            return;
        }
        std::string failure;
        if (!failed) {
            try {
                if (work.picture) {
                    encoders_.encodePicture(work.picture.get(), work.frames);
                } else {
                    encoders_.encodeSound(work.sound);
                }
            } catch (const std::exception& error) {
                failure = error.what();
            }
        }
        work.picture.reset();  // its picture may be drawn again once the encoders let go
        std::lock_guard lock(mutex_);
        if (!failure.empty()) {
            failed_ = true;
            failure_ = std::move(failure);
        }
        changed_.notify_all();
    }
}

// Hands the end to the encoding thread, past whatever waits, and waits for it to stop.
void VideoFile::stopEncoding() {
    if (!encoding_.joinable()) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        Work end;
        end.end = true;
        handed_.push_back(std::move(end));
        changed_.notify_all();
    }
    encoding_.join();
    handed_.clear();
}

void VideoFile::throwIfFailed() {
    std::lock_guard lock(mutex_);
    if (failed_) {
        throw VideoError(failure_);
    }
}

}  // namespace pinwheel::runner
