#pragma once

// The encoders of a video file and the file they write into, through FFmpeg's libraries:
// pictures at a constant frame rate and one channel of 16-bit sound, each encoded as it comes
// and interleaved into the container. H.264 with AAC in .mp4, VP8 with Opus in .webm: what every
// browser and player plays. For one thread at a time (video_file.h runs them on a thread of
// their own).

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "video_colours.h"
#include "video_container.h"

struct AVFrame;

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

class VideoEncoders {
  public:
    // Creates the file and readies the encoders; throws VideoError.
    VideoEncoders(const std::string& path, VideoContainer container, const VideoFormat& format);
    // A file not finished is removed.
    ~VideoEncoders();
    VideoEncoders(const VideoEncoders&) = delete;
    VideoEncoders& operator=(const VideoEncoders&) = delete;

    // A picture of the video's size and pixel format, for the caller to fill and to free
    // (av_frame_free); reference-counted, so that the encoders can hold on to it.
    AVFrame* newPicture() const;
    static PicturePlanes planesOf(AVFrame* picture);

    // Each throws VideoError. `picture` is shown for the next `frames` frames.
    void encodePicture(AVFrame* picture, std::int64_t frames);
    // The sound that goes on from where the last samples ended.
    void encodeSound(std::span<const std::int16_t> samples);
    // Encodes what is left and completes the file.
    void finish();

  private:
    struct Streams;
    std::unique_ptr<Streams> streams_;
};

}  // namespace pinwheel::runner
