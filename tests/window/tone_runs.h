#pragma once

// Measures runs of tones in captured speaker samples (16-bit mono): where each stretch of sound
// starts and ends, where within it one tone gives way to the next, each tone's frequency from
// its zero crossings, and whether the wave between the tones of a run has a gap or a click.
//
// A run's edges are found where the wave first and last reaches half its peak, so the fade in
// and the fade out cancel in its length. Between two tones of different frequencies the wave
// goes on without a jump of phase, so the boundary lies where the phase, counted at the first
// tone's frequency up to it and at the second's after it, gives the half period between the two
// zero crossings around it.

#include <cstdint>
#include <string>
#include <vector>

namespace pinwheel::window_test {

struct ExpectedTone {
    int requestedHz = 0;
    int soundTicks = 0;
    // Where only bounds are known (a tone cut off at a moment the host decides): at least
    // soundTicks, at most this many; 0 for exactly soundTicks.
    int mostSoundTicks = 0;
    double speakerHz() const;
    double seconds() const;
    double mostSeconds() const;
};

// "HZ:TICKS,HZ:TICKS,..." as one run, TICKS also "LEAST-MOST"; false when it is not.
bool parseRun(const std::string& text, std::vector<ExpectedTone>& run);

// Reads raw little-endian 16-bit samples.
bool readSamples(const std::string& path, std::vector<std::int16_t>& samples);

// How near the capture must come to the runs.
struct RunLimits {
    double pitchShare = 0.01;  // of the speaker's frequency
    double lengthSeconds = 0.002;
    // Samples of a smaller magnitude count as rest: 1 for a capture of the wave itself; more
    // for one that went through a lossy encoding, which spreads a faint echo of each edge a
    // few milliseconds around it.
    int quietBelow = 1;
};

// Checks that `samples` hold exactly the `runs` given, in order, at `rateHz`: each tone's
// frequency and length within the limits, no gap and no click inside a run. Prints what it
// measured, with where each run starts; answers the number of faults.
int checkRuns(const std::vector<std::int16_t>& samples, int rateHz,
              const std::vector<std::vector<ExpectedTone>>& runs, const RunLimits& limits = {});

}  // namespace pinwheel::window_test
