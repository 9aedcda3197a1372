// The SDL platform's pieces that decide something: the palette conversion, the key tables of the
// window and of the terminal, and the speaker's square wave. The window itself is tested under
// Xvfb (window/window_test.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/frame_conversion.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/terminal_input.h"
#include "platform/sdl/tone_wave.h"
#include "sound_ticks.h"

namespace pinwheel::testing {
namespace {

using sdl::ToneWave;

// Palette conversion.

TEST(FrameConversion, WidensEverySixBitComponentByTheRoundedScale) {
    for (int component = 0; component < 64; ++component) {
        const int wanted = static_cast<int>(std::lround(component * 255.0 / 63.0));
        EXPECT_EQ(sdl::eightBitComponent(static_cast<std::uint8_t>(component)), wanted)
            << component;
        EXPECT_EQ(sdl::eightBitComponent(static_cast<std::uint8_t>(component)),
                  (component * 259 + 33) >> 6)
            << component;
    }
    EXPECT_EQ(sdl::eightBitComponent(63), 255);
    EXPECT_EQ(sdl::eightBitComponent(64 + 63), 255);  // only the low six bits count
}

TEST(FrameConversion, LooksUpEachPixelAndKeepsTheRowPitch) {
    std::array<std::uint8_t, 768> palette{};
    palette[3 * 1 + 0] = 63;  // entry 1: red
    palette[3 * 2 + 1] = 21;  // entry 2: a third of green
    palette[3 * 255 + 2] = 42;
    sdl::PaletteTable table{};
    sdl::buildPaletteTable(palette, table);
    EXPECT_EQ(table[0], 0xFF000000u);
    EXPECT_EQ(table[1], 0xFFFF0000u);
    EXPECT_EQ(table[2], 0xFF005500u);
    EXPECT_EQ(table[255], 0xFF0000AAu);

    const std::array<std::uint8_t, 6> pixels = {1, 2, 255, 0, 1, 2};  // 3 × 2
    constexpr int pitch = 5;
    std::vector<std::uint32_t> out(pitch * 2, 0x12345678u);
    sdl::convertFrame(pixels, 3, 2, table, out.data(), pitch);
    const std::vector<std::uint32_t> wanted = {
        table[1], table[2], table[255], 0x12345678u, 0x12345678u,
        table[0], table[1], table[2],   0x12345678u, 0x12345678u,
    };
    EXPECT_EQ(out, wanted);
}

// Keys in the window.

struct KeyDownCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    std::uint16_t modifiers;
    std::optional<KeyPress> wanted;
};

TEST(WindowKeys, KeysWithoutCharactersGiveTheirPcCodes) {
    const std::array<KeyDownCase, 36> cases = {{
        {"Up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, KeyPress{0, 72}},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, KeyPress{0, 80}},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, KeyPress{0, 75}},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, KeyPress{0, 77}},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, KeyPress{0, 71}},
        {"End", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, KeyPress{0, 79}},
        {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, KeyPress{0, 73}},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, KeyPress{0, 81}},
        {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, KeyPress{0, 82}},
        {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, KeyPress{0, 83}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, KeyPress{0, 59}},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, KeyPress{0, 68}},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, KeyPress{0, 134}},
        {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, KeyPress{0, 115}},
        {"Ctrl+Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL, KeyPress{0, 116}},
        {"Ctrl+Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, KeyPress{0, 119}},
        {"Ctrl+End", SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL, KeyPress{0, 117}},
        {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, KeyPress{0, 84}},
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, KeyPress{13, 0}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, KeyPress{13, 0}},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, KeyPress{27, 0}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, KeyPress{8, 0}},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, KeyPress{9, 0}},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, KeyPress{1, 0}},
        {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, KeyPress{26, 0}},
        // Letters and the space bar type characters: they come as text, not from here.
        {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, std::nullopt},
        {"Space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, std::nullopt},
        {"Shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, std::nullopt},
        // Ctrl+Alt is AltGr on many layouts, which types characters.
        {"Ctrl+Alt+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT, std::nullopt},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, std::nullopt},
        // Alt with a letter: the letter key's place on the PC keyboard.
        {"Alt+A", SDL_SCANCODE_A, SDLK_a, KMOD_LALT, KeyPress{0, 30}},
        {"Alt+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_LALT, KeyPress{0, 16}},
        {"Alt+M", SDL_SCANCODE_M, SDLK_m, KMOD_LALT, KeyPress{0, 50}},
        {"AltGr+Q", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, std::nullopt},
        {"Ctrl+\\", SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_LCTRL, KeyPress{28, 0}},
        {"Ctrl+]", SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LCTRL, KeyPress{29, 0}},
    }};
    for (const KeyDownCase& c : cases) {
        EXPECT_EQ(sdl::keyFromKeyDown(c.scancode, c.keycode, c.modifiers), c.wanted) << c.name;
    }
}

TEST(WindowKeys, KeypadNavigatesWithNumLockOffAndTypesDigitsWithItOn) {
    const std::array<std::pair<SDL_Scancode, std::uint8_t>, 10> keypad = {{
        {SDL_SCANCODE_KP_8, 72},
        {SDL_SCANCODE_KP_2, 80},
        {SDL_SCANCODE_KP_4, 75},
        {SDL_SCANCODE_KP_6, 77},
        {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_KP_1, 79},
        {SDL_SCANCODE_KP_9, 73},
        {SDL_SCANCODE_KP_3, 81},
        {SDL_SCANCODE_KP_0, 82},
        {SDL_SCANCODE_KP_PERIOD, 83},
    }};
    for (const auto& [scancode, scanCode] : keypad) {
        const SDL_Keycode keycode = SDL_SCANCODE_TO_KEYCODE(scancode);
        EXPECT_EQ(sdl::keyFromKeyDown(scancode, keycode, KMOD_NONE), (KeyPress{0, scanCode}))
            << SDL_GetScancodeName(scancode);
        EXPECT_EQ(sdl::keyFromKeyDown(scancode, keycode, KMOD_NUM), std::nullopt)
            << SDL_GetScancodeName(scancode);
    }
}

TEST(WindowKeys, AltEnterAndF11SwitchFullScreen) {
    EXPECT_TRUE(sdl::togglesFullScreen(SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(sdl::togglesFullScreen(SDLK_KP_ENTER, KMOD_RALT));
    EXPECT_TRUE(sdl::togglesFullScreen(SDLK_F11, KMOD_NONE));
    EXPECT_FALSE(sdl::togglesFullScreen(SDLK_RETURN, KMOD_NONE));
    EXPECT_FALSE(sdl::togglesFullScreen(SDLK_RETURN, KMOD_LCTRL));
    EXPECT_FALSE(sdl::togglesFullScreen(SDLK_F12, KMOD_LALT));
}

std::vector<int> codesOf(std::span<const KeyPress> keys) {
    std::vector<int> codes;
    for (const KeyPress& key : keys) {
        codes.push_back(key.character != 0 ? key.character : -key.scanCode);
    }
    return codes;
}

TEST(WindowKeys, TypedTextBecomesCodePage437AndDropsWhatItLacks) {
    struct Case {
        const char* utf8;
        std::vector<int> codes;
    };
    const std::array<Case, 7> cases = {{
        {"a", {97}},
        {" ", {32}},
        {"A~", {65, 126}},
        {"\xC3\xA9\xC3\xBC\xC3\x9F", {130, 129, 225}},  // é ü ß
        {"\xE2\x82\xAC", {}},                           // € has no byte
        {"x\xE2\x96\x88y", {120, 219, 121}},            // █, the full block
        {"\xC3q", {113}},                               // a cut-off sequence is dropped
    }};
    for (const Case& c : cases) {
        std::array<KeyPress, 32> keys{};
        const std::size_t count = sdl::keysFromText(c.utf8, keys);
        EXPECT_EQ(codesOf(std::span(keys).first(count)), c.codes) << c.utf8;
    }
}

// Keys in the terminal.

TEST(TerminalKeys, DecodesCharactersControlKeysAndEscapeSequences) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<int> codes;  // characters, or minus the scan code
    };
    const std::vector<Case> cases = {
        {"letters", "ab", {97, 98}},
        {"Enter as CR", "\r", {13}},
        {"Enter as LF", "\n", {13}},
        {"Backspace as DEL", "\x7f", {8}},
        {"Tab and Ctrl+A", "\t\x01", {9, 1}},
        {"lone Esc", "\x1b", {27}},
        {"Esc then a letter", "\x1bq", {27, 113}},
        {"arrows", "\x1b[A\x1b[B\x1b[D\x1b[C", {-72, -80, -75, -77}},
        {"application arrows", "\x1bOA\x1bOD", {-72, -75}},
        {"Home and End", "\x1b[H\x1b[F\x1b[1~\x1b[4~", {-71, -79, -71, -79}},
        {"PgUp PgDn Ins Del", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", {-73, -81, -82, -83}},
        {"F1 F4 F5 F10 F12", "\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~", {-59, -62, -63, -68, -134}},
        {"Linux console F1", "\x1b[[A", {-59}},
        {"Ctrl+arrows", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F", {-115, -116, -119, -117}},
        {"unknown sequence dropped", "\x1b[99~x", {120}},
        {"UTF-8", "\xC3\xA9", {130}},
        {"outside code page 437", "\xE2\x82\xAC!", {33}},
    };
    for (const Case& c : cases) {
        std::array<KeyPress, 16> keys{};
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const std::size_t count = sdl::decodeTerminalBytes(std::span(bytes, c.bytes.size()), keys);
        EXPECT_EQ(codesOf(std::span(keys).first(count)), c.codes) << c.name;
    }
}

// The speaker's wave.

constexpr int rateHz = 48'000;
constexpr Nanoseconds ms = nanosecondsPerMillisecond;

Tone toneOf(Nanoseconds start, Nanoseconds end, double hz) {
    Tone tone;
    tone.start = start;
    tone.end = end;
    tone.requestedHz = static_cast<int>(hz);
    tone.speakerHz = hz;
    return tone;
}

std::vector<std::int16_t> render(ToneWave& wave, std::int64_t first, std::size_t count) {
    std::vector<std::int16_t> samples(count);
    wave.render(first, samples);
    return samples;
}

int signChanges(std::span<const std::int16_t> samples) {
    int changes = 0;
    int sign = 0;
    for (const std::int16_t sample : samples) {
        const int now = sample > 0 ? 1 : sample < 0 ? -1 : 0;
        if (now != 0 && sign != 0 && now != sign) {
            ++changes;
        }
        if (now != 0) {
            sign = now;
        }
    }
    return changes;
}

TEST(ToneWave, SampleTimesConvertExactly) {
    const ToneWave wave(rateHz);
    EXPECT_EQ(wave.sampleAt(0), 0);
    EXPECT_EQ(wave.sampleAt(nanosecondsPerSecond), rateHz);
    EXPECT_EQ(wave.sampleAt(1), 1);  // the first sample at or after the moment
    EXPECT_EQ(wave.sampleAt(-1), 0);
    EXPECT_EQ(wave.sampleAt(-nanosecondsPerSecond), -rateHz);
    EXPECT_EQ(wave.sampleAt(-41'666), -1);  // -1.99997 samples
    EXPECT_EQ(wave.sampleAt(-41'667), -2);  // -2.00002 samples
    // 582 sound ticks of 2048 / 1,193,182 s: 47,949.87 samples, so the one after.
    EXPECT_EQ(wave.sampleAt(soundTicksToNanoseconds(582)), 47'950);
    // Thirty days on, without overflow.
    const Nanoseconds month = 30 * nanosecondsPerDay;
    EXPECT_EQ(wave.sampleAt(month), 30LL * 86'400 * rateHz);
}

TEST(ToneWave, SoundsTheFrequencyAtAModerateLevelWithoutOffset) {
    for (const double hz : {110.0, 440.0, 1'193'180.0 / 1'355}) {
        ToneWave wave(rateHz);
        wave.schedule(toneOf(0, 1'000 * ms, hz));
        const std::vector<std::int16_t> samples = render(wave, 0, rateHz);
        // Two sign changes a period.
        EXPECT_NEAR(signChanges(samples), 2.0 * hz, 2.0) << hz;
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        EXPECT_GT(*high, 0.25 * 32'767) << hz;
        EXPECT_LT(*high, 0.5 * 32'767) << hz;
        EXPECT_EQ(*high, -*low) << hz;
        double sum = 0.0;
        for (const std::int16_t sample : samples) {
            sum += sample;
        }
        EXPECT_LT(std::fabs(sum / samples.size()), 0.002 * 32'767) << hz;
    }
}

TEST(ToneWave, IsSilentAtRestAndStartsAndStopsOnTime) {
    ToneWave wave(rateHz);
    wave.schedule(toneOf(100 * ms, 200 * ms, 440.0));
    const std::vector<std::int16_t> samples = render(wave, 0, rateHz / 2);
    const std::int64_t start = wave.sampleAt(100 * ms);
    const std::int64_t end = wave.sampleAt(200 * ms);
    const auto firstSound = std::find_if(samples.begin(), samples.end(),
                                         [](std::int16_t sample) { return sample != 0; });
    EXPECT_EQ(firstSound - samples.begin(), start);
    // After the end only the short fade-out, then silence to the last sample.
    const std::int64_t fadeSamples = rateHz / 200;
    EXPECT_TRUE(std::all_of(samples.begin() + end + fadeSamples, samples.end(),
                            [](std::int16_t sample) { return sample == 0; }));
    EXPECT_NE(samples[end - 10], 0);
}

TEST(ToneWave, HasNoClicks) {
    // A tone from rest, a change of pitch, a silent gap, a stop: no step between two samples is
    // bigger than the edge of the square wave itself, softened.
    ToneWave wave(rateHz);
    wave.schedule(toneOf(10 * ms, 60 * ms, 440.0));
    wave.schedule(toneOf(60 * ms, 100 * ms, 660.0));
    wave.schedule(toneOf(100 * ms, 115 * ms, 0.0));
    wave.schedule(toneOf(115 * ms, 150 * ms, 300.0));
    const std::vector<std::int16_t> samples = render(wave, 0, rateHz / 5);
    int largestStep = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    }
    EXPECT_LT(largestStep, ToneWave::amplitude) << "a full edge in one sample is a click";
    // The first samples of a tone from rest rise gently.
    const std::int64_t start = wave.sampleAt(10 * ms);
    EXPECT_LT(std::abs(samples[start]), 0.05 * ToneWave::amplitude);
}

TEST(ToneWave, KeepsThePhaseAcrossTonesOfTheSameFrequency) {
    ToneWave split(rateHz);
    split.schedule(toneOf(0, 37 * ms, 523.0));
    split.schedule(toneOf(37 * ms, 80 * ms, 523.0));
    ToneWave whole(rateHz);
    whole.schedule(toneOf(0, 80 * ms, 523.0));
    EXPECT_EQ(render(split, 0, 4'800), render(whole, 0, 4'800));
}

TEST(ToneWave, RendersTheSameInPiecesAsInOneGo) {
    ToneWave pieces(rateHz);
    ToneWave once(rateHz);
    for (ToneWave* wave : {&pieces, &once}) {
        wave->schedule(toneOf(3 * ms, 40 * ms, 440.0));
        wave->schedule(toneOf(40 * ms, 90 * ms, 880.0));
    }
    std::vector<std::int16_t> joined;
    for (std::int64_t first = 0; first < 4'800; first += 512) {
        const std::vector<std::int16_t> piece = render(pieces, first, 512);
        joined.insert(joined.end(), piece.begin(), piece.end());
    }
    joined.resize(4'800);
    EXPECT_EQ(joined, render(once, 0, 4'800));
}

TEST(ToneWave, SilenceStopsTheSoundingToneAndDropsLaterOnes) {
    ToneWave wave(rateHz);
    wave.schedule(toneOf(0, 100 * ms, 440.0));
    wave.schedule(toneOf(100 * ms, 200 * ms, 440.0));
    wave.silence(50 * ms);
    EXPECT_EQ(wave.scheduled(), 1u);
    const std::vector<std::int16_t> samples = render(wave, 0, rateHz / 4);
    const std::int64_t stop = wave.sampleAt(50 * ms) + rateHz / 200;
    EXPECT_NE(samples[wave.sampleAt(40 * ms)], 0);
    EXPECT_TRUE(std::all_of(samples.begin() + stop, samples.end(),
                            [](std::int16_t sample) { return sample == 0; }));
}

TEST(ToneWave, ATonePartlyPastPlaysItsRest) {
    ToneWave wave(rateHz);
    render(wave, 0, 4'800);  // 100 ms rendered already
    wave.schedule(toneOf(50 * ms, 150 * ms, 440.0));
    const std::vector<std::int16_t> samples = render(wave, 4'800, 4'800);
    EXPECT_NE(samples[1'000], 0);
    const std::int64_t end = wave.sampleAt(150 * ms) - 4'800;
    EXPECT_TRUE(std::all_of(samples.begin() + end + rateHz / 200, samples.end(),
                            [](std::int16_t sample) { return sample == 0; }));
}

TEST(ToneWave, AFullScheduleKeepsTheNewestTones) {
    ToneWave wave(rateHz);
    for (std::size_t i = 0; i < ToneWave::scheduleCapacity + 5; ++i) {
        const auto start = static_cast<Nanoseconds>(i) * 10 * ms;
        wave.schedule(toneOf(start, start + 10 * ms, 440.0));
    }
    EXPECT_EQ(wave.scheduled(), ToneWave::scheduleCapacity);
    const std::int64_t lastStart = wave.sampleAt((ToneWave::scheduleCapacity + 4) * 10 * ms);
    const std::vector<std::int16_t> samples = render(wave, lastStart, 240);
    EXPECT_NE(samples[200], 0);
}

}  // namespace
}  // namespace pinwheel::testing
