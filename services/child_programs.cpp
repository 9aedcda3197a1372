// Starting a child program and waiting for it, as the command interpreter did.

#include <algorithm>
#include <string>

#include "machine.h"

namespace pinwheel {

void Machine::runChildProgram(std::string_view name, Caller caller) {
    OperationScope scope(*this, Operation::RunChildProgram, caller);
    // Keys that went down and were not yet read into the buffer go to the child with the rest.
    pumpEvents();
    const ChildStart start = platform_.runChildProgram(name);
    // The child ran on the host's clock; this machine takes up the time it took.
    emulatedTime_ = std::max(emulatedTime_, hostTime());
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

}  // namespace pinwheel
