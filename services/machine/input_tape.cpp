/*
 * Replays and records a program's outside inputs through one position, nextEntry_, in the
 * recording's entries. While tape_ is set, the replaying calls look at the next entry that is not
 * a note, hand it back only if its type and input point fit, and move on through take(), which
 * also writes it into a new recording. With tape_ null, the machine's live inputs are written
 * instead, stamped with point_. nextPoint() raises that count and drops the tape if an earlier
 * input was left unmet, so points must be counted at the same places in both runs.
 */
#include "machine/input_tape.h"

#include <variant>

namespace pinwheel {

namespace {

constexpr Nanoseconds progressInterval = nanosecondsPerSecond;
// Room for the lines a running program writes (a key, a moment), so that they allocate nothing.
constexpr std::size_t lineRoom = 128;
// Room for the run's notes, so that a stall taken up in a turn allocates nothing.
constexpr std::size_t notesRoom = 64;

// The input point of an event that has one.
std::optional<recording::InputPoint> pointOf(const recording::Event& event) {
    return std::visit(
        [](const auto& happening) -> std::optional<recording::InputPoint> {
            // Whether an event type has a point is settled at compile time; file reads and checks
            // carry none and are matched by their order alone.
            if constexpr (requires { happening.point; }) {
                return happening.point;
            } else {
                return std::nullopt;
            }
        },
        event);
}

// The visitor needs an overload for each event type, so a new type does not compile until it is
// given a name here.
std::string nameOf(const recording::Event& event) {
    struct Name {
        std::string operator()(const recording::KeyDown&) const { return "key"; }
        std::string operator()(const recording::FileRead& file) const {
            return "read of \"" + file.name + "\"";
        }
        std::string operator()(const recording::ClockMove&) const { return "clock move"; }
        std::string operator()(const recording::ChildEnd&) const {
            return "end of a child program";
        }
        std::string operator()(const recording::Progress&) const { return "moment"; }
        std::string operator()(const recording::Check& check) const {
            return "check of " + check.name;
        }
        std::string operator()(const recording::WindowClosed&) const { return "window close"; }
        std::string operator()(const recording::Pause&) const { return "pause"; }
        std::string operator()(const recording::Stall&) const { return "stall"; }
    };
    return std::visit(Name{}, event);
}

}  // namespace

InputTape::InputTape(recording::RunRecording* run, std::string_view program, Nanoseconds timeOfDay)
    : run_(run), program_(program), timeOfDay_(timeOfDay) {
    // Without a run tape_ stays null and the writing calls do nothing.
    if (run_ == nullptr) {
        return;
    }
    run_->notes.reserve(notesRoom);
    if (run_->player != nullptr && !run_->player->live()) {
        // The recorded time of day replaces the host's before the begin line is written, so the
        // new recording of a replay starts at the same time of day as the old one.
        tape_ = run_->player->takeTape(program_);
        if (tape_ != nullptr) {
            timeOfDay_ = tape_->timeOfDay;
        } else if (!run_->player->recording().programs.empty()) {
            // An empty recording is no disagreement. One that holds programs but no further tape
            // for this one is, and the program then runs with tape_ null, as a live one does.
            run_->player->disagree(run_->player->recording().lines,
                                   "the recording holds no more of \"" + program_ + "\"");
        }
    }
    if (run_->writer != nullptr) {
        line_.reserve(lineRoom);
        recording::writeBeginLine(line_, program_, timeOfDay_);
        run_->writer->write(line_);
    }
}

// Needs tape_ set. With nothing but notes left it answers entries.size(), which next() turns into
// null. nextEntry_ stays where it is, so the skipped notes are still there for passNotes().
std::size_t InputTape::nextIndex() const {
    std::size_t index = nextEntry_;
    while (index < tape_->entries.size() && recording::isNote(tape_->entries[index].event)) {
        ++index;
    }
    return index;
}

const recording::Entry* InputTape::next() const {
    if (tape_ == nullptr) {
        return nullptr;
    }
    const std::size_t index = nextIndex();
    return index == tape_->entries.size() ? nullptr : &tape_->entries[index];
}

template <typename Event>
const Event* InputTape::nextAtPoint() const {
    const recording::Entry* entry = next();
    if (entry == nullptr) {
        return nullptr;
    }
    const auto* event = std::get_if<Event>(&entry->event);
    if (event == nullptr) {
        return nullptr;
    }
    // An event with a point fits only at exactly that point: a key recorded at point 8 is not
    // found while point_ is 7. For the others, being next is enough.
    if constexpr (requires { event->point; }) {
        if (event->point != point_) {
            return nullptr;
        }
    }
    return event;
}

// Valid only after next() has answered an entry. Passing the notes first leaves nextEntry_ on that
// entry and keeps the new recording in the old one's order.
void InputTape::take() {
    passNotes();
    write(tape_->entries[nextEntry_++].event);
}

void InputTape::passNotes() {
    while (tape_ != nullptr && nextEntry_ < tape_->entries.size() &&
           recording::isNote(tape_->entries[nextEntry_].event)) {
        const recording::Event& event = tape_->entries[nextEntry_++].event;
        note(event, program_);
        write(event);
    }
}

void InputTape::note(const recording::Event& event, std::string_view program) {
    using Kind = recording::RunNote::Kind;
    if (const auto* pause = std::get_if<recording::Pause>(&event)) {
        run_->notes.push_back({Kind::Pause, std::string(program), pause->at, pause->length});
    } else if (const auto* stall = std::get_if<recording::Stall>(&event)) {
        run_->notes.push_back({Kind::Stall, std::string(program), stall->at, stall->length});
    }
}

void InputTape::stopReplaying() {
    // The notes must go out while tape_ is still set, because passNotes() does nothing once it is
    // null.
    passNotes();
    tape_ = nullptr;
}

void InputTape::write(const recording::Event& event) {
    if (run_ != nullptr && run_->writer != nullptr) {
        recording::writeEventLine(line_, event, program_);
        run_->writer->write(line_);
    }
}

// Needs a player. The place told is the next entry's line, or the recording's line count when no
// entry is left, so callers report before they step on or drop the tape.
void InputTape::disagree(const std::string& what) {
    const recording::Entry* entry = next();
    run_->player->disagree(entry != nullptr ? entry->line : run_->player->recording().lines,
                           program_ + ": " + what);
}

void InputTape::goLive() {
    if (run_ != nullptr && run_->player != nullptr) {
        // Programs started later find live() true in their tape's constructor and so claim no
        // tape.
        run_->player->goLive();
    }
    stopReplaying();
}

// A null tape counts as the end too. A close recorded at point 12 counts once point_ is 12, not at
// 11.
bool InputTape::reachedLiveEnd() const {
    const recording::Entry* entry = next();
    if (entry == nullptr) {
        return true;
    }
    return std::holds_alternative<recording::WindowClosed>(entry->event) &&
           pointOf(entry->event) <= point_;
}

// The moments written at this input point or before: a file read or a check after them in the
// recording comes after them in the run too.
void InputTape::passMomentsUpTo(recording::InputPoint point) {
    while (const recording::Entry* entry = next()) {
        const auto* progress = std::get_if<recording::Progress>(&entry->event);
        if (progress == nullptr || progress->point > point) {
            return;
        }
        take();
    }
}

void InputTape::nextPoint() {
    ++point_;
    while (const recording::Entry* entry = next()) {
        const std::optional<recording::InputPoint> point = pointOf(entry->event);
        // An entry without a point, or one due now or later, is left for the call that will ask
        // for it.
        if (!point || *point >= point_) {
            return;
        }
        // Only moments may be left behind. A key recorded at point 7 that is still next when
        // point_ becomes 8 can no longer be handed out, so the rest of the tape is given up.
        if (!std::holds_alternative<recording::Progress>(entry->event)) {
            disagree("the replay went past input point " + std::to_string(*point) +
                     " without meeting its " + nameOf(entry->event) +
                     "; it goes on without the recording");
            // Dropped only after disagree(), which finds the entry's line through the tape.
            tape_ = nullptr;
            return;
        }
        take();
    }
}

void InputTape::keyDown(Nanoseconds at, KeyPress key) {
    write(recording::KeyDown{point_, at, key});
}

void InputTape::fileRead(std::string_view name, std::string_view bytes) {
    write(recording::FileRead{std::string(name), std::string(bytes)});
}

void InputTape::clockMove(Nanoseconds to) {
    write(recording::ClockMove{point_, to});
}

void InputTape::childEnd(ChildStart start, const KeyBuffer& keys) {
    write(recording::ChildEnd{point_, start, keys});
}

void InputTape::progress(Nanoseconds at) {
    if (replaying() || at < nextProgress_) {
        return;  // a replay writes the recording's own moments on as it meets them
    }
    // Rounds up to the next whole second: a moment at 2.4 s makes the next due at 3 s. After a
    // jump to 5.7 s one moment is written, not three, and the next is due at 6 s.
    nextProgress_ = (at / progressInterval + 1) * progressInterval;
    write(recording::Progress{point_, at});
}

void InputTape::windowClosed(Nanoseconds at) {
    write(recording::WindowClosed{point_, at});
}

void InputTape::pause(Nanoseconds at, Nanoseconds length) {
    // note() uses run_ without a check of its own, so a null run must stop here.
    if (run_ == nullptr || replaying()) {
        return;
    }
    const recording::Pause pause{point_, at, length};
    note(pause, program_);
    write(pause);
}

void InputTape::stall(Nanoseconds at, Nanoseconds length) {
    if (run_ == nullptr || replaying()) {
        return;
    }
    const recording::Stall stall{point_, at, length};
    note(stall, program_);
    write(stall);
}

void InputTape::check(std::string_view name, std::int64_t value) {
    if (replaying()) {
        // A moment still standing before the check would be taken for a mismatch, so those up to
        // this point go first.
        passMomentsUpTo(point_);
        const recording::Entry* entry = next();
        const auto* recorded =
            entry != nullptr ? std::get_if<recording::Check>(&entry->event) : nullptr;
        if (recorded == nullptr || recorded->name != name) {
            // The unmatched entry stays next on the tape, and the replay's own check is still
            // written below.
            disagree("no check of " + std::string(name) + " where the replay checks it (" +
                     std::to_string(value) + ")");
        } else {
            if (recorded->value != value) {
                disagree(std::string(name) + " is " + std::to_string(value) + " in the replay, " +
                         std::to_string(recorded->value) + " in the recording");
            }
            passNotes();
            // Steps on without take(), which would write the recorded check beside the one written
            // below. The new recording gets the replay's value, even where the two differ.
            ++nextEntry_;
        }
    }
    write(recording::Check{std::string(name), value});
}

void InputTape::end(int status, Nanoseconds at) {
    // A second call does nothing, so the end line is written once.
    if (ended_) {
        return;
    }
    ended_ = true;
    if (replaying()) {
        passMomentsUpTo(point_);
        // Leftover entries are told first, and status and time are compared only when there are
        // none. A tape without a recorded end has nothing to compare.
        if (const recording::Entry* entry = next()) {
            disagree("the program ended at " + std::to_string(at) +
                     " ns, but the recording goes on with a " + nameOf(entry->event));
        } else if (tape_->end && (tape_->end->status != status || tape_->end->at != at)) {
            disagree("the program ended with status " + std::to_string(status) + " at " +
                     std::to_string(at) + " ns, in the recording with " +
                     std::to_string(tape_->end->status) + " at " + std::to_string(tape_->end->at) +
                     " ns");
        }
        passNotes();
    }
    if (run_ != nullptr && run_->writer != nullptr) {
        recording::writeEndLine(line_, program_, {status, at});
        run_->writer->write(line_);
    }
}

// Looks without taking. Both tests see the same next entry, so another kind of input standing
// first gives no answer.
std::optional<Nanoseconds> InputTape::nextReplayedInputAt() const {
    if (const auto* key = nextAtPoint<recording::KeyDown>()) {
        return key->at;
    }
    if (const auto* close = nextAtPoint<recording::WindowClosed>()) {
        return close->at;
    }
    return std::nullopt;
}

// A key still to come stays on the tape: with one recorded at 500, a call with moment 400 answers
// nothing and a call with 500 takes it. Several keys at one point come out one per call.
std::optional<recording::KeyDown> InputTape::replayedKey(Nanoseconds moment) {
    const auto* key = nextAtPoint<recording::KeyDown>();
    if (key == nullptr || key->at > moment) {
        return std::nullopt;
    }
    const recording::KeyDown found = *key;
    take();
    return found;
}

std::optional<Nanoseconds> InputTape::replayedClockMove() {
    const auto* move = nextAtPoint<recording::ClockMove>();
    if (move == nullptr) {
        return std::nullopt;
    }
    const Nanoseconds to = move->to;
    take();
    return to;
}

std::optional<recording::ChildEnd> InputTape::replayedChildEnd() {
    const auto* child = nextAtPoint<recording::ChildEnd>();
    if (child == nullptr) {
        return std::nullopt;
    }
    const recording::ChildEnd found = *child;
    take();
    return found;
}

// Answers the recorded time of the close, which may lie before `moment`.
std::optional<Nanoseconds> InputTape::replayedWindowClose(Nanoseconds moment) {
    const auto* close = nextAtPoint<recording::WindowClosed>();
    if (close == nullptr || close->at > moment) {
        return std::nullopt;
    }
    const Nanoseconds at = close->at;
    take();
    return at;
}

std::optional<std::string> InputTape::replayedFile(std::string_view name) {
    passMomentsUpTo(point_);
    const auto* file = nextAtPoint<recording::FileRead>();
    if (file == nullptr || file->name != name) {
        // A wrong name leaves the entry on the tape. Outside a replay the empty answer is no
        // disagreement.
        if (replaying()) {
            disagree("a read of \"" + std::string(name) + "\" the recording does not hold here");
        }
        return std::nullopt;
    }
    std::string bytes = file->bytes;
    take();
    return bytes;
}

// Needs a player. The child's entries come from its own tape and are written under its own name,
// so this program's nextEntry_ does not move.
void InputTape::passOverChild(std::string_view program) {
    const recording::ProgramTape* child = run_->player->takeTape(program);
    if (child == nullptr) {
        return;
    }
    // Comes before the writer is looked at, as the run's notes are wanted even when nothing is
    // being recorded.
    for (const recording::Entry& entry : child->entries) {
        note(entry.event, child->program);
    }
    if (run_->writer == nullptr) {
        return;
    }
    recording::writeBeginLine(line_, child->program, child->timeOfDay);
    run_->writer->write(line_);
    for (const recording::Entry& entry : child->entries) {
        recording::writeEventLine(line_, entry.event, child->program);
        run_->writer->write(line_);
    }
    if (child->end) {
        recording::writeEndLine(line_, child->program, *child->end);
        run_->writer->write(line_);
    }
}

// Unlike replayedChildEnd() this leaves the entry on the tape, and the pointer reaches into the
// tape itself.
const recording::ChildEnd* InputTape::childEndHere() const {
    return nextAtPoint<recording::ChildEnd>();
}

}  // namespace pinwheel
