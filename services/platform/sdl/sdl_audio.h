#pragma once

// The speaker: an SDL audio device whose callback renders the tone schedule a fixed latency
// behind the platform's clock. The program thread and the callback share only the schedule and
// the speaker's state, each holding the device lock briefly. Without an audio device everything
// stays silent and the timing is the same, as the machine's timing never depends on the audio.
// While the machine is paused the stream stands still, silent, and then goes on where it stood;
// the volume and the mute hold across a close and a new open of the device.

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/sdl/platform_clock.h"
#include "platform/tone_wave.h"

namespace pinwheel::sdl {

class ToneSpeaker {
  public:
    explicit ToneSpeaker(const PlatformClock& clock) : clock_(clock) {}
    ~ToneSpeaker() { close(); }
    ToneSpeaker(const ToneSpeaker&) = delete;
    ToneSpeaker& operator=(const ToneSpeaker&) = delete;

    // Opens the default audio device; answers whether there is one.
    bool open();
    void schedule(const Tone& tone);
    void silence(Nanoseconds from);
    // Plays out what the schedule still holds (at most the latency: a tone cut off where the
    // program ended), then closes the device.
    void close();

    // 0 (silent) to 100 (the wave's full level).
    void setVolume(int volume);
    void setMuted(bool muted);
    bool muted() const { return muted_; }
    void setPaused(bool paused);

  private:
    static void SDLCALL fill(void* speaker, Uint8* stream, int bytes);
    void render(std::int16_t* samples, int count);

    void playOut();
    double level() const;
    void applyLevel();
    void noteRealignment(std::int64_t skipped);
    void logRealignments() const;

    // Where the stream jumped to meet the clock again. The callback keeps them and the close
    // logs them, as the callback itself writes nothing: they tell how the device's clock drifts,
    // and line a capture of the stream up with the schedule.
    struct Realignment {
        std::int64_t streamSample = 0;  // the samples handed to the device before the jump
        std::int64_t skipped = 0;       // of the schedule; negative where it was played again
    };
    static constexpr std::size_t realignmentsKept = 32;

    const PlatformClock& clock_;
    bool subsystemStarted_ = false;
    SDL_AudioDeviceID device_ = 0;
    std::optional<ToneWave> wave_;
    Nanoseconds latency_ = 0;
    std::int64_t driftLimitSamples_ = 0;
    std::int64_t lagLimitSamples_ = 0;
    std::int64_t leadLimitSamples_ = 0;
    std::int64_t nextSample_ = 0;  // the stream's next sample, on the platform's clock
    bool aligned_ = false;
    std::int64_t samplesHandedOver_ = 0;  // by the callback since the device opened
    std::array<Realignment, realignmentsKept> realignments_{};
    std::size_t realignmentCount_ = 0;  // all since the device opened; the first ones kept
    int volume_ = 100;
    bool muted_ = false;
    bool paused_ = false;
};

}  // namespace pinwheel::sdl
