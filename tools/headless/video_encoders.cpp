#include "video_encoders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace pinwheel::runner {

namespace {

using Option = std::pair<const char*, const char*>;

// What goes into each container, with settings that keep an encode of a run at 640 × 480 and
// 60 frames a second well over twenty times faster than real time (bench/video_speed.sh) at a
// quality where the pixels' edges stay clean.
struct ContainerChoice {
    const char* muxer;
    const char* videoEncoder;
    std::span<const Option> videoOptions;
    // More threads than this only wait on each other over pictures this small.
    int videoThreads;
    const char* audioEncoder;
    std::span<const Option> muxerOptions;
    // Whether the sound's timestamps start after its encoder's delay (the samples a decoder
    // drops first). A WebM file keeps that delay apart and its reader takes it off the sound's
    // timestamps; sound stamped from 0 would start before the pictures, and the writer would
    // move every stream later by the delay. MP4 takes it off through an edit list instead.
    bool soundAfterEncoderDelay;
};

constexpr std::array h264Options{Option{"preset", "veryfast"}, Option{"crf", "18"}};
// libvpx's fastest: no frames held back, and a block that changed by less than a few levels
// (its sum of squared differences below the threshold) kept as it was.
constexpr std::array vp8Options{Option{"deadline", "realtime"},
                                Option{"cpu-used", "16"},
                                Option{"lag-in-frames", "0"},
                                Option{"auto-alt-ref", "0"},
                                Option{"static-thresh", "1000"},
                                Option{"crf", "8"},
                                Option{"b", "8M"}};
// The index at the front, so that a player can start before the whole file has come.
constexpr std::array mp4MuxerOptions{Option{"movflags", "+faststart"}};

constexpr ContainerChoice mp4Choice{"mp4", "libx264",       h264Options, 4,
                                    "aac", mp4MuxerOptions, false};
constexpr ContainerChoice webmChoice{"webm", "libvpx", vp8Options, 1, "libopus", {}, true};

constexpr std::int64_t audioBitRate = 128'000;
// A key frame at least this often, for seeking.
constexpr int keyFrameSeconds = 2;
// The frame size of an encoder that takes any.
constexpr int anyFrameSizeSamples = 1024;

std::string avError(int code) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_strerror(code, text.data(), text.size());
    return text.data();
}

void check(int code, const std::string& doing) {
    if (code < 0) {
        throw VideoError(doing + ": " + avError(code));
    }
}

AVDictionary* dictionaryOf(std::span<const Option> options) {
    AVDictionary* dictionary = nullptr;
    for (const auto& [key, value] : options) {
        av_dict_set(&dictionary, key, value, 0);
    }
    return dictionary;
}

// FFmpeg's allocations answer null when memory runs out.
template <typename Allocated>
Allocated* allocated(Allocated* made, const char* what) {
    if (made == nullptr) {
        throw VideoError(std::string("no memory for ") + what);
    }
    return made;
}

const AVCodec* encoderNamed(const char* name) {
    const AVCodec* codec = avcodec_find_encoder_by_name(name);
    if (codec == nullptr) {
        throw VideoError(std::string("this FFmpeg has no encoder ") + name);
    }
    return codec;
}

// Sixteen-bit samples where the encoder takes them, floats otherwise (one channel: planar and
// packed are the same).
AVSampleFormat sampleFormatFor(const AVCodec* codec) {
    AVSampleFormat chosen = AV_SAMPLE_FMT_NONE;
    for (const AVSampleFormat* format = codec->sample_fmts;
         format != nullptr && *format != AV_SAMPLE_FMT_NONE; ++format) {
        if (*format == AV_SAMPLE_FMT_S16) {
            return *format;
        }
        if (*format == AV_SAMPLE_FMT_FLT || *format == AV_SAMPLE_FMT_FLTP) {
            chosen = *format;
        }
    }
    if (chosen == AV_SAMPLE_FMT_NONE) {
        throw VideoError(std::string("the encoder ") + codec->name +
                         " takes neither 16-bit nor float samples");
    }
    return chosen;
}

}  // namespace

struct VideoEncoders::Streams {
    std::string path;
    VideoFormat format;
    AVFormatContext* muxer = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    std::int64_t frames = 0;
    std::int64_t samplesEncoded = 0;
    std::int64_t soundDelay = 0;        // the first sample's timestamp
    std::vector<std::int16_t> waiting;  // less than an audio frame's worth
    bool finished = false;

    ~Streams() {
        av_packet_free(&packet);
        av_frame_free(&sound);
        avcodec_free_context(&audio);
        avcodec_free_context(&video);
        if (muxer != nullptr) {
            const bool opened = muxer->pb != nullptr;
            avio_closep(&muxer->pb);
            avformat_free_context(muxer);
            if (opened && !finished) {
                std::remove(path.c_str());
            }
        }
    }

    void open(VideoContainer container);
    void openVideo(const ContainerChoice& choice);
    void openAudio(const ContainerChoice& choice);
    AVStream* addStream(AVCodecContext* encoder);
    void encode(AVCodecContext* encoder, AVStream* stream, const AVFrame* frame);
    void encodeSoundFrame(std::span<const std::int16_t> samples);
};

void VideoEncoders::Streams::open(VideoContainer container) {
    av_log_set_level(AV_LOG_QUIET);  // what goes wrong is told by the errors thrown
    const ContainerChoice& choice = container == VideoContainer::Mp4 ? mp4Choice : webmChoice;
    check(avformat_alloc_output_context2(&muxer, nullptr, choice.muxer, path.c_str()),
          "cannot make a " + std::string(choice.muxer) + " file");
    check(avio_open(&muxer->pb, path.c_str(), AVIO_FLAG_WRITE), "cannot write \"" + path + "\"");
    openVideo(choice);
    openAudio(choice);
    AVDictionary* options = dictionaryOf(choice.muxerOptions);
    const int written = avformat_write_header(muxer, &options);
    av_dict_free(&options);
    check(written, "cannot start \"" + path + "\"");
    packet = allocated(av_packet_alloc(), "a packet");
}

void VideoEncoders::Streams::openVideo(const ContainerChoice& choice) {
    const AVCodec* codec = encoderNamed(choice.videoEncoder);
    video = allocated(avcodec_alloc_context3(codec), "an encoder");
    video->width = format.width;
    video->height = format.height;
    video->time_base = {1, format.framesPerSecond};
    video->framerate = {format.framesPerSecond, 1};
    video->gop_size = keyFrameSeconds * format.framesPerSecond;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->color_range = AVCOL_RANGE_MPEG;
    // What video_colours.h makes of the screen's sRGB colours.
    video->colorspace = AVCOL_SPC_SMPTE170M;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_IEC61966_2_1;
    video->chroma_sample_location = AVCHROMA_LOC_CENTER;
    video->thread_count = choice.videoThreads;
    if ((muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    AVDictionary* options = dictionaryOf(choice.videoOptions);
    const int opened = avcodec_open2(video, codec, &options);
    av_dict_free(&options);
    check(opened, std::string("cannot start the encoder ") + choice.videoEncoder);
    videoStream = addStream(video);
}

void VideoEncoders::Streams::openAudio(const ContainerChoice& choice) {
    const AVCodec* codec = encoderNamed(choice.audioEncoder);
    audio = allocated(avcodec_alloc_context3(codec), "an encoder");
    audio->sample_rate = format.sampleRateHz;
    av_channel_layout_default(&audio->ch_layout, 1);
    audio->sample_fmt = sampleFormatFor(codec);
    audio->bit_rate = audioBitRate;
    audio->time_base = {1, format.sampleRateHz};
    if ((muxer->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    check(avcodec_open2(audio, codec, nullptr),
          std::string("cannot start the encoder ") + choice.audioEncoder);
    audioStream = addStream(audio);
    soundDelay = choice.soundAfterEncoderDelay ? audio->initial_padding : 0;

    sound = allocated(av_frame_alloc(), "sound");
    sound->format = audio->sample_fmt;
    sound->sample_rate = audio->sample_rate;
    check(av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout), "no memory for sound");
    sound->nb_samples = audio->frame_size > 0 ? audio->frame_size : anyFrameSizeSamples;
    check(av_frame_get_buffer(sound, 0), "no memory for sound");
}

AVStream* VideoEncoders::Streams::addStream(AVCodecContext* encoder) {
    AVStream* stream = avformat_new_stream(muxer, nullptr);
    if (stream == nullptr) {
        throw VideoError("no memory for a stream");
    }
    check(avcodec_parameters_from_context(stream->codecpar, encoder), "cannot describe a stream");
    stream->time_base = encoder->time_base;
    return stream;
}

void VideoEncoders::Streams::encode(AVCodecContext* encoder, AVStream* stream,
                                    const AVFrame* frame) {
    check(avcodec_send_frame(encoder, frame), "cannot encode \"" + path + "\"");
    for (;;) {
        const int received = avcodec_receive_packet(encoder, packet);
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) {
            return;
        }
        check(received, "cannot encode \"" + path + "\"");
        if (encoder == video && packet->duration == 0) {
            // Every picture lasts one frame; without its length the file would end at the
            // last picture's start, and a reader that keeps to that would drop it.
            packet->duration = 1;
        }
        av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
        packet->stream_index = stream->index;
        check(av_interleaved_write_frame(muxer, packet), "cannot write \"" + path + "\"");
    }
}

// One audio frame: `samples` fill it, or end the sound.
void VideoEncoders::Streams::encodeSoundFrame(std::span<const std::int16_t> samples) {
    check(av_frame_make_writable(sound), "no memory for sound");
    sound->nb_samples = static_cast<int>(samples.size());
    if (audio->sample_fmt == AV_SAMPLE_FMT_S16) {
        std::copy(samples.begin(), samples.end(), reinterpret_cast<std::int16_t*>(sound->data[0]));
    } else {
        constexpr float fullScale = 32'768.0f;
        std::transform(samples.begin(), samples.end(), reinterpret_cast<float*>(sound->data[0]),
                       [](std::int16_t sample) { return static_cast<float>(sample) / fullScale; });
    }
    sound->pts = soundDelay + samplesEncoded;
    samplesEncoded += static_cast<std::int64_t>(samples.size());
    encode(audio, audioStream, sound);
}

VideoEncoders::VideoEncoders(const std::string& path, VideoContainer container,
                             const VideoFormat& format)
    : streams_(std::make_unique<Streams>()) {
    streams_->path = path;
    streams_->format = format;
    streams_->open(container);
}

VideoEncoders::~VideoEncoders() = default;

AVFrame* VideoEncoders::newPicture() const {
    AVFrame* picture = allocated(av_frame_alloc(), "a picture");
    picture->format = streams_->video->pix_fmt;
    picture->width = streams_->format.width;
    picture->height = streams_->format.height;
    const int allocated = av_frame_get_buffer(picture, 0);
    if (allocated < 0) {
        av_frame_free(&picture);
        check(allocated, "no memory for a picture");
    }
    return picture;
}

PicturePlanes VideoEncoders::planesOf(AVFrame* picture) {
    return {picture->data[0], picture->linesize[0], picture->data[1], picture->data[2],
            picture->linesize[1]};
}

void VideoEncoders::encodePicture(AVFrame* picture, std::int64_t frames) {
    Streams& streams = *streams_;
    for (std::int64_t frame = 0; frame < frames; ++frame) {
        picture->pts = streams.frames++;
        streams.encode(streams.video, streams.videoStream, picture);
    }
}

void VideoEncoders::encodeSound(std::span<const std::int16_t> samples) {
    Streams& streams = *streams_;
    const auto frameSize = static_cast<std::size_t>(streams.sound->nb_samples);
    while (!samples.empty()) {
        const std::size_t taken = std::min(samples.size(), frameSize - streams.waiting.size());
        streams.waiting.insert(streams.waiting.end(), samples.begin(),
                               samples.begin() + static_cast<std::ptrdiff_t>(taken));
        samples = samples.subspan(taken);
        if (streams.waiting.size() == frameSize) {
            streams.encodeSoundFrame(streams.waiting);
            streams.waiting.clear();
        }
    }
}

void VideoEncoders::finish() {
    Streams& streams = *streams_;
    if (!streams.waiting.empty()) {
        // An encoder that takes only whole frames gets the last one filled up with silence.
        if ((streams.audio->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) == 0) {
            streams.waiting.resize(static_cast<std::size_t>(streams.audio->frame_size), 0);
        }
        streams.encodeSoundFrame(streams.waiting);
        streams.waiting.clear();
    }
    streams.encode(streams.video, streams.videoStream, nullptr);
    streams.encode(streams.audio, streams.audioStream, nullptr);
    check(av_write_trailer(streams.muxer), "cannot complete \"" + streams.path + "\"");
    check(avio_closep(&streams.muxer->pb), "cannot write \"" + streams.path + "\"");
    streams.finished = true;
}

}  // namespace pinwheel::runner
