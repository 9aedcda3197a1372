// Starting a child program and waiting for it, as the command interpreter did.

#include <algorithm>
#include <string>

#include "machine/machine.h"
#include "platform/key_text.h"

namespace pinwheel {

void Machine::runChildProgram(std::string_view name, Caller caller) {
    OperationScope scope(*this, Operation::RunChildProgram, caller);
    enterInputPoint();
    // Keys that went down and were not yet read into the buffer go to the child with the rest.
    pumpEvents(emulatedTime_);
    const ChildStart start = tape_.replaying() ? replayChildProgram(name) : runLiveChild(name);
    lastLag_ = 0;
    nextSync_ = emulatedTime_;
    switch (start) {
        case ChildStart::Ran:
            return;
        case ChildStart::NotFound:
            printText(std::string(name) + ": no such program here, going on without it",
                      LineEnd::Yes);
            return;
        case ChildStart::OutOfMemory:
            fail(ErrorMessage::OutOfMemory);
        case ChildStart::Failed:
            fail(ErrorMessage::IllegalFunctionCall);
    }
}

ChildStart Machine::runLiveChild(std::string_view name) {
    const ChildStart start = platform_.runChildProgram(name);
    tape_.childEnd(start, keys_);
    // The child ran on the host's clock; this machine takes up the time it took.
    emulatedTime_ = std::max(emulatedTime_, hostTime());
    tape_.clockMove(sinceStart());
    return start;
}

// A replay runs the child again where it ran, and the child replays its own part of the
// recording; a replay at once takes over what the child left instead: the keys it did not read
// and the time it took.
ChildStart Machine::replayChildProgram(std::string_view name) {
    if (tape_.childEndHere() == nullptr) {
        // The recorded run stopped while the child ran, or this one went another way.
        if (tape_.replayingAtOnce()) {
            goLive();
            return runLiveChild(name);
        }
        return platform_.runChildProgram(name);
    }
    const recording::ChildEnd recorded = *tape_.childEndHere();
    if (tape_.replayingAtOnce()) {
        tape_.passOverChild(name);
        keys_ = recorded.keys;
    } else if (recorded.start == ChildStart::Ran) {
        const ChildStart start = platform_.runChildProgram(name);
        if (start != recorded.start || formatKeys(keys_) != formatKeys(recorded.keys)) {
            tape_.disagree("the child program left the keys \"" + formatKeys(keys_) +
                           "\", in the recording \"" + formatKeys(recorded.keys) + "\"");
        }
    }
    tape_.replayedChildEnd();
    if (const std::optional<Nanoseconds> to = tape_.replayedClockMove()) {
        emulatedTime_ = std::max(emulatedTime_, startTime_ + *to);
    }
    return recorded.start;
}

}  // namespace pinwheel
