// The speaker on the real SDL platform, heard through SDL's disk audio driver: a run of tones
// played by the machine must come out as square waves of the right pitches and lengths, in
// order, at a moderate level without offset, starting from silence without a click.
//
// The disk driver writes the samples it is given to a file, pacing itself by a sleep of a
// buffer's length after each, so it runs slower than real time, the more so on a loaded host:
// lengths are checked within a few sound ticks' tolerance, and a rest is shorter by what the
// stream skipped there to meet the clock again (as the platform's log tells). The file begins
// with whatever silence SDL's audio thread wrote before the speaker started the device, a
// buffer or more where the host held the program back between the open and the start, so the
// stream's places in the log are lined up with the file by the stream's length, which the log
// gives too: taken as the file's, a realignment at a rest's first buffer fell inside the tone
// before it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "keys_clock_tones/sound_ticks.h"
#include "machine/machine.h"
#include "machine/program_entry.h"

namespace {

constexpr int rateHz = 48'000;     // asked for, and what the disk driver takes as asked
constexpr int bufferFrames = 480;  // likewise
constexpr double fullScale = 32'767.0;
constexpr double lengthToleranceMs = 30.0;

struct Run {
    std::size_t first = 0;
    std::size_t last = 0;
    double milliseconds() const { return 1e3 * static_cast<double>(last - first + 1) / rateHz; }
};

// Stretches of sound, apart where there are at least 5 ms of zeros.
std::vector<Run> soundRuns(const std::vector<std::int16_t>& samples) {
    std::vector<Run> runs;
    constexpr std::size_t gapSamples = rateHz / 200;
    std::size_t zeros = gapSamples;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) {
            ++zeros;
            continue;
        }
        if (zeros >= gapSamples) {
            runs.push_back({i, i});
        }
        runs.back().last = i;
        zeros = 0;
    }
    return runs;
}

double frequencyHz(const std::vector<std::int16_t>& samples, std::size_t first, std::size_t count) {
    int changes = 0;
    int sign = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        const int now = samples[i] > 0 ? 1 : samples[i] < 0 ? -1 : 0;
        if (now != 0 && sign != 0 && now != sign) {
            ++changes;
        }
        if (now != 0) {
            sign = now;
        }
    }
    return changes / 2.0 / (static_cast<double>(count) / rateHz);
}

// The platform's log of the stream's realignments: where each happened, and the samples skipped.
struct Realignment {
    long long streamSample = 0;
    long long skipped = 0;
};

struct SpeakerLog {
    std::vector<Realignment> realignments;
    long long streamSamples = -1;  // handed to the device in all, as its close tells
};

SpeakerLog readSpeakerLog(const std::string& log) {
    SpeakerLog found;
    std::ifstream input(log);
    std::string line;
    while (std::getline(input, line)) {
        Realignment r;
        long long samples = 0;
        if (std::sscanf(line.c_str(),
                        "platform: audio: realigned with the clock after %lld samples, %lld "
                        "skipped",
                        &r.streamSample, &r.skipped) == 2) {
            found.realignments.push_back(r);
        } else if (std::sscanf(line.c_str(), "platform: audio device closed after %lld samples",
                               &samples) == 1) {
            found.streamSamples = samples;
        }
    }
    return found;
}

int faults = 0;

void expectNear(const char* what, double seen, double wanted, double tolerance) {
    const bool good = std::fabs(seen - wanted) <= tolerance;
    std::printf("%s: %.3f (wanted %.3f ± %.3f)%s\n", what, seen, wanted, tolerance,
                good ? "" : "  <-- FAULT");
    faults += good ? 0 : 1;
}

double ticksMs(int soundTicks) {
    return static_cast<double>(pinwheel::soundTicksToNanoseconds(soundTicks)) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string file = argc > 1 ? argv[1] : "tone_capture.raw";
    const std::string log = file + ".log";
    std::remove(file.c_str());
    setenv("PINWHEEL_PLATFORM_LOG", "1", 1);
    if (std::freopen(log.c_str(), "w", stderr) == nullptr) {
        std::printf("cannot write the platform's log to %s\n", log.c_str());
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    {
        pinwheel::Platform platform;
        pinwheel::Machine machine(platform);
        // 9.1 clock ticks are 300 sound ticks (515 ms); 4.55 are 150 (257 ms).
        const int status = pinwheel::runProgram(machine, [&] {
            machine.playTone(440, 9.1f);
            machine.playTone(880, 9.1f);
            machine.playTone(0, 4.55f);
            machine.playTone(660, 4.55f);
            machine.waitKeyOrTime(1);
        });
        if (status != 0) {
            std::printf("the tones program ended with status %d\n", status);
            return 1;
        }
    }
    std::fflush(stderr);

    std::ifstream input(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(input)),
                                  std::istreambuf_iterator<char>());
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    }
    std::printf("%zu samples captured\n", samples.size());
    const SpeakerLog speaker = readSpeakerLog(log);
    const auto captured = static_cast<long long>(samples.size());
    // What SDL wrote before the stream's first sample: whole buffers, never more than the file.
    const long long streamStart = captured - speaker.streamSamples;
    if (speaker.streamSamples < 0 || streamStart < 0 || streamStart % bufferFrames != 0) {
        std::printf("the speaker's log gives a stream of %lld samples for a capture of %lld\n",
                    speaker.streamSamples, captured);
        return 1;
    }
    std::printf("the stream starts after %lld samples of SDL's own silence\n", streamStart);
    const std::vector<Run> runs = soundRuns(samples);
    if (runs.size() != 2) {
        std::printf("%zu stretches of sound, wanted 2 (440 and 880 Hz, a rest, 660 Hz)\n",
                    runs.size());
        return 1;
    }
    const Run& first = runs[0];
    const Run& second = runs[1];
    const std::size_t window = rateHz * 3 / 10;  // 300 ms
    expectNear("first stretch, ms", first.milliseconds(), 2 * ticksMs(300), lengthToleranceMs);
    expectNear("its start, Hz", frequencyHz(samples, first.first, window), 440.0, 4.4);
    expectNear("its end, Hz", frequencyHz(samples, first.last + 1 - window, window), 880.0, 8.8);
    double skippedInRest = 0;
    for (const Realignment& r : speaker.realignments) {
        const auto at = static_cast<std::size_t>(streamStart + r.streamSample);
        const bool inSound = std::any_of(runs.begin(), runs.end(), [at](const Run& run) {
            return at > run.first && at <= run.last;
        });
        const bool inRest = at > first.last && at <= second.first;
        std::printf("the stream skipped %lld samples after %lld (at %zu of the capture)%s\n",
                    r.skipped, r.streamSample, at,
                    inSound ? ", within a stretch of sound  <-- FAULT" : "");
        faults += inSound ? 1 : 0;
        skippedInRest += inRest ? 1e3 * static_cast<double>(r.skipped) / rateHz : 0.0;
    }
    expectNear("rest, ms", 1e3 * static_cast<double>(second.first - first.last) / rateHz,
               ticksMs(150) - skippedInRest, lengthToleranceMs);
    expectNear("second stretch, ms", second.milliseconds(), ticksMs(150), lengthToleranceMs);
    expectNear("its pitch, Hz", frequencyHz(samples, second.first + 480, rateHz / 5), 660.0, 6.6);

    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    expectNear("peak, share of full scale", *high / fullScale, 0.35, 0.1);
    expectNear("trough, share of full scale", -*low / fullScale, 0.35, 0.1);
    for (const Run& run : runs) {
        double sum = 0.0;
        for (std::size_t i = run.first; i <= run.last; ++i) {
            sum += samples[i];
        }
        expectNear("mean of a stretch, share of full scale",
                   sum / static_cast<double>(run.last - run.first + 1) / fullScale, 0.0, 0.005);
        expectNear("first sample of a stretch, share of full scale",
                   std::abs(samples[run.first]) / fullScale, 0.0, 0.02);
    }
    std::printf(faults == 0 ? "tones heard as played\n" : "%d faults\n", faults);
    return faults == 0 ? 0 : 1;
}
