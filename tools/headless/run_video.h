#pragma once

// A video of a headless run, written as the run goes: the screen at each refresh of the
// machine, sharp-scaled to 4:3 as the window shows it, with the speaker's sound rendered from
// the tone schedule by the same wave the desktop plays. Only the frame on the screen is kept,
// however long the run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_platform.h"
#include "platform/tone_wave.h"
#include "video_colours.h"
#include "video_file.h"

namespace pinwheel::runner {

class RunVideo {
  public:
    // The window's 4:3 shape with each of the screen's pixels two video pixels wide (and 2.4
    // tall): sharp, and small enough to encode many times faster than real time.
    static constexpr int width = 640;
    static constexpr int height = 480;
    static constexpr int sampleRateHz = 48'000;

    // Creates the file; throws VideoError.
    RunVideo(const std::string& path, VideoContainer container, int framesPerSecond);
    // The run holds on to it while it follows.
    RunVideo(const RunVideo&) = delete;
    RunVideo& operator=(const RunVideo&) = delete;

    // Follows the run on `platform` from now on, its clock at 0.
    void follow(Platform& platform);
    // Completes the file, once the run has ended and the platform has passed its last frames
    // (headless::finishRequests). Answers why it could not be written, if it could not.
    std::optional<std::string> finish();

  private:
    void showFrames(const headless::PresentedFrame& frame, std::int64_t moments);
    void soundUntilSample(std::int64_t endSample);
    // Runs a step of the writing; a failure stops it, to be told by finish().
    template <typename Step>
    void write(Step step);

    int framesPerSecond_;
    VideoFile file_;
    ToneWave wave_{sampleRateHz};
    std::int64_t nextSample_ = 0;
    std::vector<std::int16_t> samples_;
    VideoPicture picture_{width, height};
    headless::PresentedFrame drawn_;  // what the picture shows
    bool pictureDrawn_ = false;
    std::optional<std::string> failure_;
};

}  // namespace pinwheel::runner
