#include "platform/sdl/sdl_audio.h"

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <limits>

#include "platform/sdl/platform_log.h"

namespace pinwheel::sdl {

namespace {

constexpr int wantedSampleRateHz = 48'000;
// The volume at which the wave plays at its own level; the level is the volume's share of it.
constexpr int fullVolume = 100;
constexpr Uint16 wantedBufferFrames = 480;  // 10 ms at 48 kHz
// The callback renders the schedule this far behind the clock, so that a tone scheduled "now"
// is there before its samples are made. At least two device buffers.
constexpr Nanoseconds leastLatency = 45 * nanosecondsPerMillisecond;
// Further off than this from where the clock says it should be, the stream realigns with the
// clock (the audio device's clock drifts against the monotonic one, or the callback stalled):
// while the speaker rests, where the jump cannot be heard.
constexpr Nanoseconds driftLimit = 20 * nanosecondsPerMillisecond;
// Behind by more than this, it realigns even within a run of tones (they only come late so far).
constexpr Nanoseconds lagLimit = 250 * nanosecondsPerMillisecond;
// Ahead, the latency is all the room there is: a tone scheduled now must still lie ahead of the
// samples rendered, so the stream realigns at once when it would leave less than this.
constexpr Nanoseconds leadMargin = 5 * nanosecondsPerMillisecond;
// A close waits at most the latency and this much more for what still sounds to play out.
constexpr Nanoseconds playOutMargin = 30 * nanosecondsPerMillisecond;
constexpr Uint32 playOutPollMilliseconds = 2;

// alsa-lib reports each step of a failed open (no sound card, no "default" device) on standard
// error through its error handler, eight lines a time, whatever the caller makes of the failure.
// The handler is the library's own global, so setting it in the copy of libasound that SDL
// loads later (the same file, so the same copy) keeps SDL's ALSA driver quiet. The library stays
// loaded for the process's life, so the handler holds for every later open.
void ignoreAlsaReport(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                      const char* /*format*/, ...) {}

void quietAlsaReports() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (alsa == nullptr) {
            return true;  // no alsa-lib: SDL will not use it either
        }
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        const auto setHandler =
            reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        if (setHandler != nullptr) {
            setHandler(&ignoreAlsaReport);
        }
        return true;
    }();
    static_cast<void>(done);
}

}  // namespace

bool ToneSpeaker::open() {
    if (device_ != 0) {
        return true;
    }
    quietAlsaReports();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        platformLog("no audio: %s", SDL_GetError());
        return false;
    }
    subsystemStarted_ = true;
    SDL_AudioSpec wanted{};
    wanted.freq = wantedSampleRateHz;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = wantedBufferFrames;
    wanted.callback = &ToneSpeaker::fill;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // The callback always gets buffers of the size asked for: SDL adapts the device's own.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        platformLog("no audio device: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
        return false;
    }
    wave_.emplace(obtained.freq);
    samplesHandedOver_ = 0;
    realignmentCount_ = 0;
    wave_->setLevel(level());
    const Nanoseconds bufferDuration = nanosecondsPerSecond * obtained.samples / obtained.freq;
    latency_ = std::max(leastLatency, 2 * bufferDuration + 5 * nanosecondsPerMillisecond);
    driftLimitSamples_ = wave_->sampleAt(std::max(driftLimit, 2 * bufferDuration));
    lagLimitSamples_ = wave_->sampleAt(std::max(lagLimit, 4 * bufferDuration));
    leadLimitSamples_ = wave_->sampleAt(latency_ - bufferDuration - leadMargin);
    platformLog(
        "audio: %s, %d Hz, %d channel(s), format 0x%04x, %d frames a buffer, %lld ms behind",
        SDL_GetCurrentAudioDriver(), obtained.freq, obtained.channels, obtained.format,
        obtained.samples, static_cast<long long>(latency_ / nanosecondsPerMillisecond));
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void ToneSpeaker::schedule(const Tone& tone) {
    if (device_ == 0) {
        return;
    }
    SDL_LockAudioDevice(device_);
    wave_->schedule(tone);
    SDL_UnlockAudioDevice(device_);
}

void ToneSpeaker::silence(Nanoseconds from) {
    if (device_ == 0) {
        return;
    }
    SDL_LockAudioDevice(device_);
    wave_->silence(from);
    SDL_UnlockAudioDevice(device_);
}

// The callback renders the schedule the latency behind the clock, so a tone cut off at the
// program's end (the machine silences it there) has that long still to sound: it plays out to
// the cut and fades as at any end, rather than stopping mid-wave a latency early with a click.
void ToneSpeaker::playOut() {
    const auto limit =
        std::chrono::steady_clock::now() + std::chrono::nanoseconds(latency_ + playOutMargin);
    for (;;) {
        SDL_LockAudioDevice(device_);
        const bool done =
            paused_ || !aligned_ ||
            wave_->restsBetween(nextSample_, std::numeric_limits<std::int64_t>::max());
        SDL_UnlockAudioDevice(device_);
        if (done || std::chrono::steady_clock::now() >= limit) {
            return;
        }
        SDL_Delay(playOutPollMilliseconds);
    }
}

void ToneSpeaker::close() {
    if (device_ != 0) {
        playOut();
        SDL_CloseAudioDevice(device_);  // the callback has run for the last time
        device_ = 0;
        aligned_ = false;
        logRealignments();
        // The stream's length as the callback made it: SDL's audio thread also hands the device
        // silence of its own, before the first callback, for as long as the device opened has
        // not yet been started, so a capture is longer by that and this lines the two up.
        platformLog("audio device closed after %lld samples",
                    static_cast<long long>(samplesHandedOver_));
    }
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
}

void ToneSpeaker::logRealignments() const {
    const std::size_t kept = std::min(realignmentCount_, realignmentsKept);
    for (std::size_t i = 0; i < kept; ++i) {
        platformLog("audio: realigned with the clock after %lld samples, %lld skipped",
                    static_cast<long long>(realignments_[i].streamSample),
                    static_cast<long long>(realignments_[i].skipped));
    }
    if (realignmentCount_ > kept) {
        platformLog("audio: and %zu realignments more", realignmentCount_ - kept);
    }
}

void ToneSpeaker::setVolume(int volume) {
    volume_ = std::clamp(volume, 0, fullVolume);
    applyLevel();
}

void ToneSpeaker::setMuted(bool muted) {
    muted_ = muted;
    applyLevel();
    platformLog("speaker %s", muted ? "muted" : "sounding");
}

double ToneSpeaker::level() const {
    return muted_ ? 0.0 : static_cast<double>(volume_) / fullVolume;
}

void ToneSpeaker::applyLevel() {
    if (device_ == 0) {
        return;  // applied when a device opens
    }
    SDL_LockAudioDevice(device_);
    wave_->setLevel(level());
    SDL_UnlockAudioDevice(device_);
}

void ToneSpeaker::setPaused(bool paused) {
    if (device_ == 0) {
        paused_ = paused;
        return;
    }
    SDL_LockAudioDevice(device_);
    paused_ = paused;
    SDL_UnlockAudioDevice(device_);
}

void SDLCALL ToneSpeaker::fill(void* speaker, Uint8* stream, int bytes) {
    // SDL holds the device lock while it calls this.
    static_cast<ToneSpeaker*>(speaker)->render(reinterpret_cast<std::int16_t*>(stream),
                                               bytes / static_cast<int>(sizeof(std::int16_t)));
}

void ToneSpeaker::render(std::int16_t* samples, int count) {
    if (paused_) {
        // The stream stands with the clock: it goes on from this sample.
        wave_->renderRest(std::span(samples, static_cast<std::size_t>(count)));
        samplesHandedOver_ += count;
        return;
    }
    const std::int64_t due = wave_->sampleAt(clock_.elapsed() - latency_);
    const std::int64_t ahead = nextSample_ - due;
    bool realign = !aligned_;
    if (!realign && std::abs(ahead) > driftLimitSamples_) {
        realign =
            ahead > leadLimitSamples_ || -ahead > lagLimitSamples_ ||
            wave_->restsBetween(std::min(nextSample_, due), std::max(nextSample_, due) + count);
    }
    if (realign) {
        if (aligned_) {
            noteRealignment(due - nextSample_);
        }
        nextSample_ = due;
        aligned_ = true;
    }
    wave_->render(nextSample_, std::span(samples, static_cast<std::size_t>(count)));
    nextSample_ += count;
    samplesHandedOver_ += count;
}

void ToneSpeaker::noteRealignment(std::int64_t skipped) {
    if (realignmentCount_ < realignmentsKept) {
        realignments_[realignmentCount_] = {samplesHandedOver_, skipped};
    }
    ++realignmentCount_;
}

}  // namespace pinwheel::sdl
