/*
 * Plays a platform on a virtual clock that starts at 0 and moves on only in sleepUntil(), so what
 * a program sees depends on the script and its own sleeps, not on the host's speed. The Platform
 * methods act as the machine, and the functions in the headless namespace script it and read its
 * records; both work on one State. A present replaces the frame held as the last, so whatever
 * belongs to the old frame is settled first: followed moments in sleepUntil(), requests in
 * present(). finishRequests() settles the rest, so call it after the run and before reading
 * requestedFrames().
 */
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace pinwheel {

namespace {

// Rounded down to 16,666,666 ns, so sixty of them fall 40 ns short of a second; followedMoment()
// works from a moment's number instead of adding intervals and so does not drift.
constexpr Nanoseconds headlessRefreshInterval = nanosecondsPerSecond / 60;

struct ScriptedEvent {
    Nanoseconds at = 0;
    InputEvent event;
};

}  // namespace

// A child program is run on the same Platform, so it shares this clock, script and set of records
// with the program that started it.
struct Platform::State {
    Nanoseconds now = 0;
    Nanoseconds startTimeOfDay = 0;

    std::vector<ScriptedEvent> script;    // kept in order of time, stable for equal times
    std::vector<headless::Stall> stalls;  // still to come, in any order
    // Index of the first event not yet taken. Those before it stay in the script but are done
    // with, so a new event must never be inserted ahead of it.
    std::size_t nextScripted = 0;
    // From this time on every program that reads input finds its window closed.
    std::optional<Nanoseconds> runEnd;

    // Last overwrites `last` at each present, All also appends a copy to `frames`, and None leaves
    // both alone, so present() then answers no requests either.
    enum class FrameRecord { Last, All, None } frameRecord = FrameRecord::Last;
    std::vector<headless::PresentedFrame> frames;
    headless::PresentedFrame last;
    bool hasLast = false;
    std::size_t presentCount = 0;
    std::size_t sleepCount = 0;

    std::vector<Nanoseconds> pendingRequests;
    std::vector<headless::PresentedFrame> requested;

    std::optional<headless::RunFollower> follower;
    // Number of the first moment not yet passed to the follower.
    std::int64_t nextFollowedMoment = 0;

    std::vector<Tone> tones;
    std::vector<headless::Silence> silences;
    std::vector<headless::WaitReport> waits;
    // The screen's text as last told, row by row, and how often each row was told: kept in
    // place, since it is told while the program plays.
    std::array<std::array<char, headless::screenTextColumns>, headless::screenTextRows> text = [] {
        std::array<std::array<char, headless::screenTextColumns>, headless::screenTextRows> rows{};
        for (auto& row : rows) {
            row.fill(' ');
        }
        return rows;
    }();
    std::array<std::size_t, headless::screenTextRows> textTellings{};
    std::string console;
    bool displayReleased = false;
    std::span<const EmbeddedProgram> embeddedPrograms;
    recording::RunRecording* recording = nullptr;

    // Strictly before `time`: with requests at 10 and 20 and a present at 20, the first gets the
    // old frame, while the second stays pending because the frame presented at 20 is the one it
    // must show.
    void answerRequestsBefore(Nanoseconds time) {
        auto due = [&](Nanoseconds at) { return at < time; };
        for (const Nanoseconds at : pendingRequests) {
            if (due(at)) {
                requested.push_back(last);
                // The copy carries the time asked for, not the time the frame was presented.
                requested.back().at = at;
            }
        }
        std::erase_if(pendingRequests, due);
    }

    // Rounded down to the nanosecond. At 60 a second, moment 90 is 90 / 60 = 1 whole second plus
    // 30 × 10^9 / 60 ns, so 1.5 s. The rate must not be 0.
    Nanoseconds followedMoment(std::int64_t moment) const {
        // n × 10^9 / rate, split so that the product cannot overflow in a long run.
        const std::int64_t rate = follower->framesPerSecond;
        return moment / rate * nanosecondsPerSecond + moment % rate * nanosecondsPerSecond / rate;
    }

    // The moments before `time` show the last frame presented.
    void followFramesUntil(Nanoseconds time) {
        // Counted first, so that one call covers them all. At 60 a second from the start, a `time`
        // of 50 ms takes moments 0, 1 and 2 and leaves moment 3, at exactly 50 ms, to whatever is
        // presented then.
        std::int64_t moments = 0;
        while (followedMoment(nextFollowedMoment + moments) < time) {
            ++moments;
        }
        if (moments > 0) {
            static const headless::PresentedFrame nothingShown;
            follower->framesShown(hasLast ? last : nothingShown, moments);
            nextFollowedMoment += moments;
        }
    }
};

// Room for the records of a long run, so that recording allocates nothing while a program runs.
constexpr std::size_t recordedTonesReserved = 1 << 16;
constexpr std::size_t largestFrameBytes = 640 * 200;  // the text console
constexpr std::size_t recordedWaitsReserved = 1 << 10;
// A silence comes with a tone of length 0 and at a program's end that cuts a tone off.
constexpr std::size_t recordedSilencesReserved = 1 << 10;

Platform::Platform(const PlatformOptions& options) : state_(std::make_unique<State>()) {
    state_->startTimeOfDay = options.startTimeOfDay;
    state_->embeddedPrograms = options.embeddedPrograms;
    state_->recording = options.recording;
    state_->tones.reserve(recordedTonesReserved);
    state_->silences.reserve(recordedSilencesReserved);
    state_->waits.reserve(recordedWaitsReserved);
    // present() assigns into this room again and again, so keeping the last frame allocates
    // nothing up to 128,000 pixels.
    state_->last.pixels.reserve(largestFrameBytes);
}

// Defined here, where State is a complete type, as destroying it through its owning pointer
// requires.
Platform::~Platform() = default;

Nanoseconds Platform::now() {
    return state_->now;
}

Nanoseconds Platform::timeOfDayAtStart() const {
    return state_->startTimeOfDay;
}

// A deadline already past never turns the clock back, though a stall that is due still moves it
// on. From 10, a sleep until 20 with a stall of 7 at 15 ends at 27.
void Platform::sleepUntil(Nanoseconds deadline, WakeOn wake) {
    State& state = *state_;
    Nanoseconds until = deadline;
    // An event that is already due lies at or before now, so the sleep ends at once and the
    // program can take it.
    if (wake == WakeOn::DeadlineOrInput && state.nextScripted < state.script.size()) {
        until = std::min(until, state.script[state.nextScripted].at);
    }
    if (wake == WakeOn::DeadlineOrInput && state.runEnd) {
        until = std::min(until, std::max(state.now, *state.runEnd));
    }
    const Nanoseconds woke = std::max(state.now, until);
    state.sleepCount += woke > state.now ? 1 : 0;
    // Compared with the time before stalls are added: a stall that falls within another's length
    // waits for the next sleep. Each is erased once served, so it delays the run a single time.
    const auto passed = [&](const headless::Stall& stall) { return stall.at <= woke; };
    Nanoseconds stalled = 0;
    for (const headless::Stall& stall : state.stalls) {
        stalled += passed(stall) ? stall.length : 0;
    }
    std::erase_if(state.stalls, passed);
    state.now = woke + stalled;
    if (state.follower) {
        // Whatever is presented from now on shows from now on: the moments before it are done.
        state.followFramesUntil(state.now);
    }
}

// Due events come first, in script order. Once they are taken, each call from the run's end on
// answers a closed window and uses nothing up, so a parent program finds it as well as its child.
bool Platform::nextEvent(InputEvent& event) {
    State& state = *state_;
    if (state.nextScripted == state.script.size() ||
        state.script[state.nextScripted].at > state.now) {
        if (state.runEnd && state.now >= *state.runEnd) {
            event = {InputKind::WindowClosed, {}};
            return true;
        }
        return false;
    }
    event = state.script[state.nextScripted++].event;
    return true;
}

void Platform::present(const Frame& frame) {
    State& state = *state_;
    ++state.presentCount;
    if (state.frameRecord == State::FrameRecord::None) {
        return;
    }
    // Has to happen before `last` is overwritten below, since requests older than now show the
    // frame that stood until now.
    if (state.hasLast) {
        state.answerRequestsBefore(state.now);
    }
    state.last.at = state.now;
    state.last.width = frame.width;
    state.last.height = frame.height;
    state.last.pixels.assign(frame.pixels.begin(), frame.pixels.end());
    std::copy(frame.palette.begin(), frame.palette.end(), state.last.palette.begin());
    state.hasLast = true;
    if (state.frameRecord == State::FrameRecord::All) {
        state.frames.push_back(state.last);
    }
}

Nanoseconds Platform::refreshInterval() const {
    return headlessRefreshInterval;
}

void Platform::scheduleTone(const Tone& tone) {
    state_->tones.push_back(tone);
    if (state_->follower) {
        state_->follower->toneScheduled(tone);
    }
}

void Platform::silenceTones(Nanoseconds from) {
    state_->silences.push_back({from, state_->tones.size()});
    if (state_->follower) {
        state_->follower->tonesSilenced(from);
    }
}

void Platform::writeConsole(std::string_view text, int) {
    state_->console += text;
}

ChildStart Platform::runChildProgram(std::string_view name) {
    if (!runEmbeddedProgram(state_->embeddedPrograms, name, *this)) {
        return ChildStart::NotFound;
    }
    state_->displayReleased = false;  // the child gave the display back, not this program
    return ChildStart::Ran;
}

recording::RunRecording* Platform::runRecording() {
    return state_->recording;
}

// Any event not yet taken counts, a window close as much as a key; the run's end counts only while
// it is still to come.
bool Platform::canReadKeys() {
    return state_->nextScripted < state_->script.size() ||
           (state_->runEnd && state_->now < *state_->runEnd);
}

void Platform::endRun() {
    headless::endRunAt(*this, state_->now);
}

void Platform::releaseDisplay() {
    state_->displayReleased = true;
}

void Platform::programWaits(ProgramWait wait) {
    state_->waits.push_back({state_->now, wait});
}

void Platform::screenTextChanged(int row, std::span<const std::uint8_t> codes) {
    if (row < 1 || row > headless::screenTextRows) {
        return;
    }
    auto& told = state_->text[static_cast<std::size_t>(row - 1)];
    // Blanked first, so that a text shorter than the row leaves nothing of the old one behind;
    // codes past the row's width are cut off.
    std::fill(told.begin(), told.end(), ' ');
    std::copy_n(codes.begin(), std::min(codes.size(), told.size()), told.begin());
    ++state_->textTellings[static_cast<std::size_t>(row - 1)];
}

namespace headless {

namespace {

// Searches only the events not yet taken and inserts after those of equal time: with 5, 5 and 9
// waiting, a new 5 goes third. A time already past goes ahead of the later ones and is due at
// once.
void script(Platform& platform, Nanoseconds at, const InputEvent& event) {
    auto& events = platform.state().script;
    const auto place = std::upper_bound(
        events.begin() + static_cast<std::ptrdiff_t>(platform.state().nextScripted), events.end(),
        at, [](Nanoseconds time, const ScriptedEvent& scripted) { return time < scripted.at; });
    events.insert(place, ScriptedEvent{at, event});
}

}  // namespace

void scriptKey(Platform& platform, Nanoseconds at, KeyPress key) {
    script(platform, at, {InputKind::Key, key});
}

void scriptWindowClose(Platform& platform, Nanoseconds at) {
    script(platform, at, {InputKind::WindowClosed, {}});
}

void pauseAt(Platform& platform, Nanoseconds at, Nanoseconds length) {
    script(platform, at, {InputKind::PauseEnded, {}, length});
}

void stallAt(Platform& platform, Nanoseconds at, Nanoseconds length) {
    platform.state().stalls.push_back({at, length});
}

void endRunAt(Platform& platform, Nanoseconds at) {
    platform.state().runEnd = at;
}

void keepAllFrames(Platform& platform) {
    platform.state().frameRecord = Platform::State::FrameRecord::All;
}

void keepNoFrames(Platform& platform) {
    platform.state().frameRecord = Platform::State::FrameRecord::None;
}

// The span points into the growing record, so a later present may invalidate it; take it again
// after the program has run on.
std::span<const PresentedFrame> presentedFrames(Platform& platform) {
    return platform.state().frames;
}

const PresentedFrame* lastFrame(Platform& platform) {
    return platform.state().hasLast ? &platform.state().last : nullptr;
}

std::size_t presentCount(Platform& platform) {
    return platform.state().presentCount;
}

std::size_t sleepCount(Platform& platform) {
    return platform.state().sleepCount;
}

void requestFrameAt(Platform& platform, Nanoseconds at) {
    platform.state().pendingRequests.push_back(at);
}

// Whatever present() left pending shows the last frame recorded; if there was none, the answers
// are frames without pixels.
void finishRequests(Platform& platform) {
    auto& state = platform.state();
    for (const Nanoseconds at : state.pendingRequests) {
        state.requested.push_back(state.last);
        state.requested.back().at = at;
    }
    state.pendingRequests.clear();
    if (state.follower) {
        // At least the first moment, for a run that ends at its start.
        state.followFramesUntil(std::max<Nanoseconds>(state.now, 1));
        state.follower.reset();
    }
}

std::span<const PresentedFrame> requestedFrames(Platform& platform) {
    return platform.state().requested;
}

// Moments count from the clock's 0, not from this call, so set the follower before the run starts;
// otherwise the moments already gone by are passed with the frame that is last by then.
void followRun(Platform& platform, RunFollower follower) {
    auto& state = platform.state();
    state.follower = std::move(follower);
    state.nextFollowedMoment = 0;
}

std::span<const WaitReport> waitReports(Platform& platform) {
    return platform.state().waits;
}

std::span<const Tone> scheduledTones(Platform& platform) {
    return platform.state().tones;
}

std::span<const Silence> silences(Platform& platform) {
    return platform.state().silences;
}

// Works on copies, so the record of scheduled tones stays whole and can be compared with what was
// heard.
std::vector<Tone> tonesAsHeard(Platform& platform) {
    const auto& state = platform.state();
    std::vector<Tone> heard;
    for (std::size_t index = 0; index < state.tones.size(); ++index) {
        Tone tone = state.tones[index];
        bool dropped = false;
        for (const Silence& silence : state.silences) {
            // Skips a silence asked for before this tone was scheduled, and one that falls at or
            // after its end, which earlier cuts may already have brought forward.
            if (silence.tonesBefore <= index || silence.from >= tone.end) {
                continue;
            }
            dropped = silence.from <= tone.start;
            if (dropped) {
                break;
            }
            tone.end = silence.from;
        }
        if (dropped) {
            continue;
        }
        const Nanoseconds length = state.tones[index].end - state.tones[index].start;
        // Scaled once from the original length, after all cuts, so rounding does not build up: 18
        // ticks over 100 ms, cut at 30 ms, give 5.4 and so 5.
        if (tone.end != state.tones[index].end && length > 0) {
            // The sound ticks it sounded: its share of the whole tone's, to the nearest.
            tone.lengthInSoundTicks = static_cast<int>(
                std::llround(static_cast<double>(tone.end - tone.start) * tone.lengthInSoundTicks /
                             static_cast<double>(length)));
        }
        heard.push_back(tone);
    }
    return heard;
}

std::string_view consoleOutput(Platform& platform) {
    return platform.state().console;
}

std::string_view screenText(Platform& platform, int row) {
    // at() throws for a row outside the screen; row 0 wraps to a huge index and is caught too.
    const auto& told = platform.state().text.at(static_cast<std::size_t>(row - 1));
    return {told.data(), told.size()};
}

std::size_t screenTextTellings(Platform& platform, int row) {
    return platform.state().textTellings.at(static_cast<std::size_t>(row - 1));
}

bool displayReleased(Platform& platform) {
    return platform.state().displayReleased;
}

}  // namespace headless

}  // namespace pinwheel
