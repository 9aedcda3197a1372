#include "tone_runs.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace pinwheel::window_test {

namespace {

constexpr double pitInputHz = 1'193'182.0;
constexpr double speakerDividend = 1'193'180.0;
constexpr double pitCyclesPerSoundTick = 2'048.0;

// Runs are apart where the speaker rests at least this long.
constexpr double restBetweenRunsSeconds = 0.005;
// No zero crossing of a run lies further than this from the pace of its tone: the sampling
// puts a crossing within a sample of where the square wave has its edge.
constexpr double crossingOffFitSamples = 1.5;
// Inside a run the wave may stay below a quarter of its peak only for an edge's few samples.
constexpr int quietSamplesAllowed = 4;
// A half wave shorter than this share of the shorter of the two tones' half periods around it
// is a click.
constexpr double shortestHalfWaveShare = 0.9;
// At high pitches the sampling moves an edge by up to this much (in samples).
constexpr double samplingBlurSamples = 1.5;
// A clean edge steps less than this share of the peak from one sample to the next.
constexpr double largestStepShare = 1.1;

struct Stretch {
    std::size_t first = 0;  // first and last sample that is not quiet
    std::size_t last = 0;
};

std::vector<Stretch> stretches(const std::vector<std::int16_t>& samples, int rateHz,
                               int quietBelow) {
    std::vector<Stretch> found;
    const auto restSamples = static_cast<std::size_t>(restBetweenRunsSeconds * rateHz);
    std::size_t zeros = restSamples;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) < quietBelow) {
            ++zeros;
            continue;
        }
        if (zeros >= restSamples) {
            found.push_back({i, i});
        }
        found.back().last = i;
        zeros = 0;
    }
    return found;
}

// The zero crossings between `first` and `last`, in samples with their fraction, counting only
// those between a swing past +threshold and one past -threshold (or the other way round).
std::vector<double> crossings(const std::vector<std::int16_t>& samples, const Stretch& stretch,
                              int threshold) {
    std::vector<double> found;
    double lastChange = -1.0;
    int state = 0;
    for (std::size_t i = stretch.first + 1; i <= stretch.last; ++i) {
        const double before = samples[i - 1];
        const double now = samples[i];
        if ((before > 0) != (now > 0)) {
            lastChange = static_cast<double>(i - 1) + before / (before - now);
        }
        if (now >= threshold && state != 1) {
            if (state == -1) {
                found.push_back(lastChange);
            }
            state = 1;
        } else if (now <= -threshold && state != -1) {
            if (state == 1) {
                found.push_back(lastChange);
            }
            state = -1;
        }
    }
    return found;
}

struct Measured {
    std::vector<double> boundaries;  // in samples: the run's start, between tones, its end
    int faults = 0;
};

// Where one tone gives way to the next, from the zero crossings between `from` and `to`
// (samples): the split of them into a first part that keeps the first tone's pace and a second
// that keeps the second's, fitted by least squares. Crossing j has the phase j / 2 on either
// side, so the boundary is where the two fitted phase lines meet. Frequencies per sample.
// Answers false when no split fits: the wave does not change from the one tone to the other.
bool fitBoundary(const std::vector<double>& zeroCrossings, double from, double to, double f1,
                 double f2, double& boundary) {
    std::vector<double> c;
    for (double crossing : zeroCrossings) {
        if (crossing > from && crossing < to) {
            c.push_back(crossing);
        }
    }
    const std::size_t m = c.size();
    if (m < 4) {
        return false;
    }
    // Offsets of each crossing from each tone's pace, with their running sums. They are taken
    // from the first crossing, so that the sums of squares keep their precision however far into
    // the capture the run lies.
    const double origin = c.front();
    std::vector<double> sum1(m + 1, 0.0), square1(m + 1, 0.0), sum2(m + 1, 0.0),
        square2(m + 1, 0.0);
    for (std::size_t j = 0; j < m; ++j) {
        const double a = c[j] - origin - static_cast<double>(j) / (2.0 * f1);
        const double b = c[j] - origin - static_cast<double>(j) / (2.0 * f2);
        sum1[j + 1] = sum1[j] + a;
        square1[j + 1] = square1[j] + a * a;
        sum2[j + 1] = sum2[j] + b;
        square2[j + 1] = square2[j] + b * b;
    }
    double bestError = -1.0;
    std::size_t bestSplit = 0;
    for (std::size_t k = 1; k < m; ++k) {
        const double n1 = static_cast<double>(k);
        const double n2 = static_cast<double>(m - k);
        const double s2 = sum2[m] - sum2[k];
        const double error =
            square1[k] - sum1[k] * sum1[k] / n1 + (square2[m] - square2[k]) - s2 * s2 / n2;
        if (bestError < 0.0 || error < bestError) {
            bestError = error;
            bestSplit = k;
        }
    }
    const double t1 = origin + sum1[bestSplit] / static_cast<double>(bestSplit);
    const double t2 = origin + (sum2[m] - sum2[bestSplit]) / static_cast<double>(m - bestSplit);
    boundary = (f1 * t1 - f2 * t2) / (f1 - f2);
    // The worst crossing off its fitted line: beyond this the wave follows neither tone there.
    double worst = 0.0;
    for (std::size_t j = 0; j < m; ++j) {
        const double fitted = j < bestSplit ? t1 + static_cast<double>(j) / (2.0 * f1)
                                            : t2 + static_cast<double>(j) / (2.0 * f2);
        worst = std::max(worst, std::fabs(c[j] - fitted));
    }
    const bool betweenTheParts =
        boundary >= c[bestSplit - 1] - 1.0 && boundary <= c[bestSplit] + 1.0;
    return betweenTheParts && worst <= crossingOffFitSamples;
}

int checkWaveShape(const std::vector<std::int16_t>& samples, const Stretch& stretch,
                   std::size_t startHalf, std::size_t endHalf, int peak,
                   const std::vector<double>& zeroCrossings, const std::vector<double>& boundaries,
                   const std::vector<ExpectedTone>& run, int rateHz) {
    int faults = 0;
    int quiet = 0;
    int longestQuiet = 0;
    std::size_t quietAt = 0;
    for (std::size_t i = startHalf; i <= endHalf; ++i) {
        quiet = std::abs(samples[i]) < peak / 4 ? quiet + 1 : 0;
        if (quiet > longestQuiet) {
            longestQuiet = quiet;
            quietAt = i;
        }
    }
    if (longestQuiet > quietSamplesAllowed) {
        std::printf("  a gap: %d quiet samples at %.1f ms into the run  <-- FAULT\n", longestQuiet,
                    1e3 * static_cast<double>(quietAt - stretch.first) / rateHz);
        ++faults;
    }
    int largestStep = 0;
    for (std::size_t i = stretch.first + 1; i <= stretch.last; ++i) {
        largestStep = std::max(largestStep, std::abs(samples[i] - samples[i - 1]));
    }
    if (largestStep > largestStepShare * peak) {
        std::printf("  a click: a step of %d between two samples, the peak %d  <-- FAULT\n",
                    largestStep, peak);
        ++faults;
    }
    const auto toneAt = [&](double at) {
        std::size_t tone = 0;
        while (tone + 1 < run.size() && at > boundaries[tone + 1]) {
            ++tone;
        }
        return tone;
    };
    // The shortest half wave against the shortest a clean wave has there.
    double shortestRatio = 1e9;
    double shortestHalfWave = 0.0;
    double shortestAt = 0.0;
    for (std::size_t k = 0; k + 1 < zeroCrossings.size(); ++k) {
        const double halfWave = zeroCrossings[k + 1] - zeroCrossings[k];
        const double highest = std::max(run[toneAt(zeroCrossings[k])].speakerHz(),
                                        run[toneAt(zeroCrossings[k + 1])].speakerHz());
        const double halfPeriod = rateHz / (2.0 * highest);
        const double shortestClean =
            std::min(shortestHalfWaveShare * halfPeriod, halfPeriod - samplingBlurSamples);
        if (halfWave / shortestClean < shortestRatio) {
            shortestRatio = halfWave / shortestClean;
            shortestHalfWave = halfWave;
            shortestAt = zeroCrossings[k];
        }
    }
    if (!zeroCrossings.empty() && shortestRatio < 1.0) {
        std::printf("  a click: a half wave of %.2f samples at %.1f ms  <-- FAULT\n",
                    shortestHalfWave,
                    1e3 * (shortestAt - static_cast<double>(stretch.first)) / rateHz);
        ++faults;
    }
    std::printf(
        "  wave: peak %d (%.2f of full scale), longest quiet stretch %d samples, largest "
        "step %d, shortest half wave %.2f samples (%.2f of the shortest clean one)\n",
        peak, peak / 32'767.0, longestQuiet, largestStep, shortestHalfWave, shortestRatio);
    return faults;
}

int checkRun(const std::vector<std::int16_t>& samples, const Stretch& stretch, int rateHz,
             const std::vector<ExpectedTone>& run, const RunLimits& limits) {
    int peak = 0;
    for (std::size_t i = stretch.first; i <= stretch.last; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    std::size_t startHalf = stretch.first;
    while (std::abs(samples[startHalf]) < peak / 2) {
        ++startHalf;
    }
    std::size_t endHalf = stretch.last;
    while (std::abs(samples[endHalf]) < peak / 2) {
        --endHalf;
    }
    const std::vector<double> zeroCrossings = crossings(samples, stretch, peak / 2);

    int faults = 0;
    std::vector<double> boundaries{static_cast<double>(stretch.first)};
    for (std::size_t i = 1; i < run.size(); ++i) {
        const double f1 = run[i - 1].speakerHz() / rateHz;
        const double f2 = run[i].speakerHz() / rateHz;
        // Looked for from the last boundary to half-way into the next tone as the lengths put it.
        const double from = boundaries.back();
        const double to = from + (run[i - 1].seconds() + run[i].seconds() / 2) * rateHz;
        double boundary = from + run[i - 1].seconds() * rateHz;  // no change to be heard
        if (f1 != f2 && !fitBoundary(zeroCrossings, from, to, f1, f2, boundary)) {
            std::printf("  no change from tone %zu to tone %zu after %.1f ms  <-- FAULT\n", i,
                        i + 1, 1e3 * (from - static_cast<double>(stretch.first)) / rateHz);
            ++faults;  // and go on from where the lengths put it
        }
        boundaries.push_back(boundary);
    }
    boundaries.push_back(static_cast<double>(stretch.first + (endHalf - startHalf)));

    for (std::size_t i = 0; i < run.size(); ++i) {
        std::vector<double> inside;
        for (double c : zeroCrossings) {
            if (c > boundaries[i] && c < boundaries[i + 1]) {
                inside.push_back(c);
            }
        }
        const double seconds = (boundaries[i + 1] - boundaries[i]) / rateHz;
        const double wantedHz = run[i].speakerHz();
        double hz = 0.0;
        if (inside.size() >= 2) {
            hz = static_cast<double>(inside.size() - 1) * rateHz /
                 (2.0 * (inside.back() - inside.front()));
        }
        const bool pitchGood = std::fabs(hz / wantedHz - 1.0) <= limits.pitchShare;
        const bool lengthGood = seconds >= run[i].seconds() - limits.lengthSeconds &&
                                seconds <= run[i].mostSeconds() + limits.lengthSeconds;
        const std::string wantedLength =
            run[i].mostSoundTicks == 0
                ? std::to_string(run[i].soundTicks)
                : std::to_string(run[i].soundTicks) + "-" + std::to_string(run[i].mostSoundTicks);
        std::printf(
            "  tone %2zu: %9.2f Hz (wanted %9.2f), %7.2f ms (wanted %7.2f: %s sound "
            "ticks)%s\n",
            i + 1, hz, wantedHz, 1e3 * seconds, 1e3 * run[i].seconds(), wantedLength.c_str(),
            pitchGood && lengthGood ? "" : "  <-- FAULT");
        faults += (pitchGood ? 0 : 1) + (lengthGood ? 0 : 1);
    }
    faults += checkWaveShape(samples, stretch, startHalf, endHalf, peak, zeroCrossings, boundaries,
                             run, rateHz);
    return faults;
}

}  // namespace

double ExpectedTone::speakerHz() const {
    return speakerDividend / std::floor(speakerDividend / requestedHz);
}

double ExpectedTone::seconds() const {
    return soundTicks * pitCyclesPerSoundTick / pitInputHz;
}

double ExpectedTone::mostSeconds() const {
    return std::max(soundTicks, mostSoundTicks) * pitCyclesPerSoundTick / pitInputHz;
}

bool parseRun(const std::string& text, std::vector<ExpectedTone>& run) {
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        ExpectedTone tone;
        int consumed = 0;
        if (std::sscanf(item.c_str(), "%d:%d%n", &tone.requestedHz, &tone.soundTicks, &consumed) !=
                2 ||
            tone.requestedHz <= 36 || tone.soundTicks <= 0) {
            return false;
        }
        const std::string rest = item.substr(static_cast<std::size_t>(consumed));
        if (!rest.empty() &&
            (std::sscanf(rest.c_str(), "-%d%n", &tone.mostSoundTicks, &consumed) != 1 ||
             static_cast<std::size_t>(consumed) != rest.size() ||
             tone.mostSoundTicks <= tone.soundTicks)) {
            return false;
        }
        run.push_back(tone);
    }
    return !run.empty();
}

bool readSamples(const std::string& path, std::vector<std::int16_t>& samples) {
    std::ifstream input(path, std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(input)),
                                  std::istreambuf_iterator<char>());
    samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                               static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    }
    return true;
}

int checkRuns(const std::vector<std::int16_t>& samples, int rateHz,
              const std::vector<std::vector<ExpectedTone>>& runs, const RunLimits& limits) {
    const std::vector<Stretch> found = stretches(samples, rateHz, limits.quietBelow);
    std::printf("%zu samples at %d Hz (%.2f s): %zu runs of sound, %zu wanted\n", samples.size(),
                rateHz, static_cast<double>(samples.size()) / rateHz, found.size(), runs.size());
    if (found.size() != runs.size()) {
        for (const Stretch& s : found) {
            std::printf("  a run at %.3f s, %.1f ms\n", static_cast<double>(s.first) / rateHz,
                        1e3 * static_cast<double>(s.last - s.first) / rateHz);
        }
        return 1;
    }
    int faults = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        std::printf("run %zu at %.4f s:\n", i + 1, static_cast<double>(found[i].first) / rateHz);
        faults += checkRun(samples, found[i], rateHz, runs[i], limits);
    }
    return faults;
}

}  // namespace pinwheel::window_test
