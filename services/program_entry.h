#pragma once

// The entry of both programs: run the steps, and end every way through one orderly path.

#include <new>

#include "machine.h"

namespace pinwheel {

template <typename Steps>
int runProgram(Machine& machine, Steps&& steps) {
    try {
        steps();
    } catch (const ProgramEnd& end) {
        const int status = machine.finish(Machine::EndKind::Orderly);
        return status != 0 ? status : end.exitStatus;
    } catch (const FatalError& error) {
        machine.reportFatalError(error);
        return machine.finish(Machine::EndKind::Fatal);
    } catch (const std::bad_alloc&) {
        machine.reportFatalError(machine.failureInLastOperation(ErrorMessage::OutOfMemory));
        return machine.finish(Machine::EndKind::Fatal);
    }
    return machine.finish(Machine::EndKind::Orderly);
}

}  // namespace pinwheel
