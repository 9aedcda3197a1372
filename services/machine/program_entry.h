#pragma once

// The entry of both programs: run the steps, and end every way through one orderly path.

#include <new>

#include "machine/machine.h"

namespace pinwheel {

// `beforeEnd` runs as the program ends, whichever way, before the files are closed: where a
// program notes what a replay of its run must find again (Machine::noteCheck).
template <typename Steps, typename BeforeEnd>
int runProgram(Machine& machine, Steps&& steps, BeforeEnd&& beforeEnd) {
    const auto finish = [&](Machine::EndKind kind) {
        beforeEnd();
        return machine.finish(kind);
    };
    try {
        steps();
    } catch (const ProgramEnd& end) {
        const int status = finish(Machine::EndKind::Orderly);
        return status != 0 ? status : end.exitStatus;
    } catch (const FatalError& error) {
        machine.reportFatalError(error);
        return finish(Machine::EndKind::Fatal);
    } catch (const std::bad_alloc&) {
        machine.reportFatalError(machine.failureInLastOperation(ErrorMessage::OutOfMemory));
        return finish(Machine::EndKind::Fatal);
    }
    return finish(Machine::EndKind::Orderly);
}

template <typename Steps>
int runProgram(Machine& machine, Steps&& steps) {
    return runProgram(machine, std::forward<Steps>(steps), [] {});
}

}  // namespace pinwheel
