/*
 * Starts a machine's clocks and tracks nested operations, so that fail() throws with the name and
 * caller of the outermost one, the call the program itself made.
 */
#include "machine/machine.h"

#include <cstdio>

namespace pinwheel {

// Members are initialised in the header's order: emulatedTime_ must stay declared before
// startTime_, and startTime_ before tape_.
Machine::Machine(Platform& platform, std::string_view program)
    : platform_(platform),
      keys_(platform.keyBuffer()),
      emulatedTime_(platform.now()),
      startTime_(emulatedTime_),
      tape_(platform.runRecording(), program, platform.timeOfDayAtStart() + startTime_),
      refreshInterval_(platform.refreshInterval()) {
    // Makes the first charge compare the clocks.
    nextSync_ = emulatedTime_;
    lastPresent_ = emulatedTime_ - refreshInterval_;  // the first change shows at once
}

Machine::OperationScope::OperationScope(Machine& machine, Operation operation, const Caller& caller)
    : machine_(machine) {
    if (machine.operationDepth_++ == 0) {
        machine.currentOperation_ = operation;
        machine.currentCaller_ = caller;
        // A poll must not reset this, or two empty polls in a row could not be told as a key wait.
        if (operation != Operation::PollKey) {
            machine.lastPollFoundNoKey_ = false;
            machine.tellWait(ProgramWait::Nothing);
        }
    }
    ++machine.callCounts_[static_cast<std::size_t>(operation)];
    machine.charge(costOf(operation).perCall);
}

Machine::OperationScope::~OperationScope() {
    --machine_.operationDepth_;
}

void Machine::fail(ErrorMessage message) {
    throw failureInLastOperation(message);
}

void Machine::requireGraphicsMode() {
    if (surface_.mode != DisplayMode::Graphics) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
}

void Machine::endProgram() {
    throw ProgramEnd{0};
}

}  // namespace pinwheel
