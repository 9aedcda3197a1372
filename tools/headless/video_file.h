#pragma once

// A video file written as a run goes, its encoding on a thread of its own: the run and the
// drawing of each picture go on while the encoders work on the pictures before it. What the
// thread has not taken yet is bounded: a few pictures and a few stretches of sound.

#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "video_colours.h"
#include "video_encoders.h"

namespace pinwheel::runner {

class VideoFile {
  public:
    // Creates the file and readies its encoders; throws VideoError.
    VideoFile(const std::string& path, VideoContainer container, const VideoFormat& format);
    // A file not finished is removed.
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // The picture of the frames added next, to be drawn in the video's colours
    // (video_colours.h). Waits while every picture is still with the encoders.
    PicturePlanes picture();
    // The last picture given by picture(), shown for the next `count` frames.
    void addFrames(std::int64_t count);
    // The sound that goes on from where the last samples ended.
    void addSound(std::span<const std::int16_t> samples);
    std::int64_t framesAdded() const { return frames_; }

    // Encodes what is left and completes the file. Each of these throws VideoError once the
    // encoding has failed.
    void finish();

  private:
    struct FreePicture {
        void operator()(AVFrame* picture) const;
    };
    using Picture = std::unique_ptr<AVFrame, FreePicture>;

    // One piece of work for the encoding thread, in the order given.
    struct Work {
        Picture picture;  // a reference of its own to one of pictures_
        std::int64_t frames = 0;
        std::vector<std::int16_t> sound;
        bool end = false;
    };

    void hand(Work work);
    void encodeHanded();
    void stopEncoding();
    void throwIfFailed();

    VideoEncoders encoders_;
    // Pictures to draw into while the encoders work on others: one being drawn, one waiting
    // and one being encoded.
    std::array<Picture, 3> pictures_;
    AVFrame* drawn_ = nullptr;
    std::int64_t frames_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;  // work handed or taken, a picture given back, a failure
    std::deque<Work> handed_;
    std::string failure_;
    bool failed_ = false;
    std::thread encoding_;
};

}  // namespace pinwheel::runner
