#pragma once

// A video file written through FFmpeg's libraries as it goes: pictures at a constant frame rate
// and one channel of 16-bit sound, each encoded as it comes and interleaved into the container.
// H.264 with AAC in .mp4, VP8 with Opus in .webm: what every browser and player plays.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>

#include "video_colours.h"
#include "video_container.h"

namespace pinwheel::runner {

struct VideoFormat {
    int width = 0;
    int height = 0;
    int framesPerSecond = 0;
    int sampleRateHz = 0;
};

// Why a video cannot be written, in one line.
class VideoError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class VideoFile {
  public:
    // Creates the file and readies its encoders; throws VideoError.
    VideoFile(const std::string& path, VideoContainer container, const VideoFormat& format);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // The picture of the frames added next, to be drawn in the video's colours (video_colours.h).
    PicturePlanes picture();
    // The picture, shown for the next `count` frames.
    void addFrames(std::int64_t count);
    // The sound that goes on from where the last samples ended.
    void addSound(std::span<const std::int16_t> samples);
    std::int64_t framesAdded() const;
    std::int64_t samplesAdded() const;

    // Encodes what is left and completes the file; throws VideoError. A file not finished is
    // removed when this object goes.
    void finish();

  private:
    struct Streams;
    std::unique_ptr<Streams> streams_;
};

}  // namespace pinwheel::runner
