// The speaker's wave for the page's audio worklet, which runs on the browser's audio thread,
// apart from the program: a module of its own around one ToneWave, the same wave the desktop's
// audio stream renders. Times are nanoseconds of the audio clock, passed as doubles (exact for
// over a hundred days); sample numbers are the audio clock's own frames.

#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/tone_wave.h"

namespace {

// Web Audio renders 128 frames at a time; room for larger blocks should a browser use them.
constexpr std::size_t largestBlock = 4'096;

std::optional<pinwheel::ToneWave> wave;
std::array<std::int16_t, largestBlock> block{};

pinwheel::Nanoseconds nanoseconds(double value) {
    return static_cast<pinwheel::Nanoseconds>(value);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void speaker_open(int sampleRateHz) {
    wave.emplace(sampleRateHz);
}

EMSCRIPTEN_KEEPALIVE void speaker_schedule(double startNs, double endNs, double speakerHz) {
    pinwheel::Tone tone;
    tone.start = nanoseconds(startNs);
    tone.end = nanoseconds(endNs);
    tone.speakerHz = speakerHz;
    wave->schedule(tone);
}

EMSCRIPTEN_KEEPALIVE void speaker_silence(double fromNs) {
    wave->silence(nanoseconds(fromNs));
}

// Where the rendered samples are: `largestBlock` of them, 16-bit.
EMSCRIPTEN_KEEPALIVE const std::int16_t* speaker_block() {
    return block.data();
}

EMSCRIPTEN_KEEPALIVE int speaker_largest_block() {
    return static_cast<int>(largestBlock);
}

// Renders `count` samples from frame `firstFrame` of the audio clock into the block.
EMSCRIPTEN_KEEPALIVE void speaker_render(double firstFrame, int count) {
    wave->render(static_cast<std::int64_t>(firstFrame),
                 std::span(block.data(), static_cast<std::size_t>(count)));
}

}  // extern "C"
