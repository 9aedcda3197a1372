// Checks the runs of tones in a capture of the speaker (raw 16-bit little-endian mono samples,
// as SDL's disk audio driver writes them): tone_runs.h.
//
// tone_check [--quiet-below LEVEL] [--pitch-within SHARE] FILE.raw RATE_HZ RUN [RUN...]
// RUN: HZ:SOUND_TICKS,HZ:SOUND_TICKS,... the tones of one stretch of sound, in order (SOUND_TICKS
// also LEAST-MOST, for a tone whose length only has bounds). The file
// must hold exactly these runs. --quiet-below: samples of a smaller magnitude are rest (default
// 1: only 0), for a capture that went through a lossy encoding; --pitch-within: each tone's
// frequency within this share of the speaker's (default 0.01). Exit status 0 when it does, 1
// when not, 2 for bad arguments.

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "tone_runs.h"

namespace {

constexpr const char* usage =
    "usage: tone_check [--quiet-below LEVEL] [--pitch-within SHARE] FILE.raw RATE_HZ RUN "
    "[RUN...]\n";

}  // namespace

int main(int argc, char** argv) {
    namespace test = pinwheel::window_test;
    test::RunLimits limits;
    int first = 1;
    for (; first + 1 < argc; first += 2) {
        const std::string_view option = argv[first];
        if (option == "--quiet-below") {
            limits.quietBelow = std::atoi(argv[first + 1]);
        } else if (option == "--pitch-within") {
            limits.pitchShare = std::atof(argv[first + 1]);
        } else {
            break;
        }
    }
    if (argc - first < 3 || limits.quietBelow < 1 || !(limits.pitchShare > 0.0)) {
        std::fputs(usage, stderr);
        return 2;
    }
    const int rateHz = std::atoi(argv[first + 1]);
    std::vector<std::vector<test::ExpectedTone>> runs;
    for (int i = first + 2; i < argc; ++i) {
        runs.emplace_back();
        if (!test::parseRun(argv[i], runs.back())) {
            std::fprintf(stderr, "not a run of tones HZ:TICKS,...: %s\n", argv[i]);
            return 2;
        }
    }
    std::vector<std::int16_t> samples;
    if (rateHz <= 0 || !test::readSamples(argv[first], samples)) {
        return 2;
    }
    const int faults = test::checkRuns(samples, rateHz, runs, limits);
    std::printf(faults == 0 ? "the tones sound as played\n" : "%d faults\n", faults);
    return faults == 0 ? 0 : 1;
}
