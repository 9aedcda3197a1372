// Checks the runs of tones in a capture of the speaker (raw 16-bit little-endian mono samples,
// as SDL's disk audio driver writes them): tone_runs.h.
//
// tone_check FILE.raw RATE_HZ RUN [RUN...]
// RUN: HZ:SOUND_TICKS,HZ:SOUND_TICKS,... the tones of one stretch of sound, in order. The file
// must hold exactly these runs. Exit status 0 when it does, 1 when not, 2 for bad arguments.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tone_runs.h"

int main(int argc, char** argv) {
    namespace test = pinwheel::window_test;
    if (argc < 4) {
        std::fprintf(stderr, "usage: tone_check FILE.raw RATE_HZ RUN [RUN...]\n");
        return 2;
    }
    const int rateHz = std::atoi(argv[2]);
    std::vector<std::vector<test::ExpectedTone>> runs;
    for (int i = 3; i < argc; ++i) {
        runs.emplace_back();
        if (!test::parseRun(argv[i], runs.back())) {
            std::fprintf(stderr, "not a run of tones HZ:TICKS,...: %s\n", argv[i]);
            return 2;
        }
    }
    std::vector<std::int16_t> samples;
    if (rateHz <= 0 || !test::readSamples(argv[1], samples)) {
        return 2;
    }
    const int faults = test::checkRuns(samples, rateHz, runs);
    std::printf(faults == 0 ? "the tones sound as played\n" : "%d faults\n", faults);
    return faults == 0 ? 0 : 1;
}
