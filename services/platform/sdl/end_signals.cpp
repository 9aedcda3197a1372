#include "platform/sdl/end_signals.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/sdl/platform_log.h"

namespace pinwheel::sdl {

namespace {

constexpr std::array<int, 3> endSignals = {SIGINT, SIGTERM, SIGHUP};

std::atomic<bool> came{false};
std::atomic<pid_t> child{0};
int wakeRead = -1;
int wakeWrite = -1;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<pid_t>::is_always_lock_free,
              "the handler may touch only lock-free atomics");

// Only what a signal handler may do: atomics, write and kill.
void onEndSignal(int) {
    const int savedErrno = errno;
    came.store(true);
    if (wakeWrite >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    }
    if (const pid_t running = child.load(); running > 0) {
        ::kill(running, SIGTERM);
    }
    errno = savedErrno;
}

bool startedIgnoring(int signal) {
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

void watchEndSignals() {
    if (wakeRead >= 0) {
        return;
    }
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        platformLog("no pipe for the end signals: they end the program at its next look");
    } else {
        wakeRead = ends[0];
        wakeWrite = ends[1];
    }
    struct sigaction action {};
    action.sa_handler = &onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endSignals) {
        // SIGINT comes ignored to every program a script starts in the background, and a
        // player's Ctrl+C or a test's kill is meant all the same; a SIGHUP ignored is nohup's.
        if (signal != SIGHUP || !startedIgnoring(signal)) {
            ::sigaction(signal, &action, nullptr);
        }
    }
}

bool endSignalCame() {
    return came.load();
}

int endSignalChannel() {
    return wakeRead;
}

void passEndSignalsTo(pid_t running) {
    child.store(running);
    if (running > 0 && came.load()) {
        ::kill(running, SIGTERM);  // a signal came before the child could be named
    }
}

void endWithParent(pid_t parent) {
    if (parent <= 0) {
        return;
    }
    // The request holds from here on; a parent that went before it was made is seen as gone
    // now, as the child was then taken over by another.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0) {
        platformLog("this program cannot be bound to the one that started it");
    }
    if (::getppid() != parent) {
        platformLog("the program that started this one is gone");
        onEndSignal(SIGTERM);
    }
}

}  // namespace pinwheel::sdl
