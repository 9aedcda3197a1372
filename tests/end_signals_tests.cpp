// The signals that end a program of the SDL platform (platform/sdl/end_signals.h), each tried in
// a process of its own so that this one keeps its own signals: a signal is noted and wakes a
// wait on its channel, SIGINT is taken even where it came ignored and SIGHUP is not, and a child
// ends with its parent, killed, also where the parent was gone before the child could ask.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>

#include "platform/sdl/end_signals.h"

namespace pinwheel::sdl {
namespace {

constexpr int waitMilliseconds = 5'000;

// Runs `body` in a child process and answers its exit status (-1 where it did not exit).
int inChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

bool channelReadable() {
    pollfd channel{endSignalChannel(), POLLIN, 0};
    return ::poll(&channel, 1, 0) == 1;
}

TEST(EndSignals, EachIsNotedAndWakesAWaitOnTheChannel) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        EXPECT_EQ(inChild([signal] {
                      watchEndSignals();
                      if (endSignalCame() || channelReadable()) {
                          return 1;
                      }
                      ::raise(signal);
                      return endSignalCame() && channelReadable() ? 0 : 2;
                  }),
                  0)
            << strsignal(signal);
    }
}

TEST(EndSignals, AnInterruptComingIgnoredIsTakenAHangUpIgnoredIsNot) {
    EXPECT_EQ(inChild([] {
                  ::signal(SIGINT, SIG_IGN);
                  ::signal(SIGHUP, SIG_IGN);
                  watchEndSignals();
                  ::raise(SIGHUP);
                  if (endSignalCame()) {
                      return 1;  // nohup's
                  }
                  ::raise(SIGINT);
                  return endSignalCame() ? 0 : 2;
              }),
              0);
}

// The test's process starts a parent, which starts a child bound to it; the parent is killed.
TEST(EndSignals, AChildEndsWhenItsParentIsKilled) {
    std::array<int, 2> report{};
    ASSERT_EQ(::pipe(report.data()), 0);
    const pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        const pid_t self = ::getpid();
        if (::fork() == 0) {
            watchEndSignals();
            endWithParent(self);
            const char ready = 'r';
            [[maybe_unused]] ssize_t written = ::write(report[1], &ready, 1);
            pollfd channel{endSignalChannel(), POLLIN, 0};
            ::poll(&channel, 1, waitMilliseconds);
            const char ended = endSignalCame() ? 'e' : 'n';
            written = ::write(report[1], &ended, 1);
            ::_exit(0);
        }
        ::pause();  // until killed
        ::_exit(0);
    }
    ::close(report[1]);
    char said = 0;
    ASSERT_EQ(::read(report[0], &said, 1), 1);
    EXPECT_EQ(said, 'r');
    ::kill(parent, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    pollfd answer{report[0], POLLIN, 0};
    ASSERT_EQ(::poll(&answer, 1, waitMilliseconds), 1) << "the child did not hear of the end";
    ASSERT_EQ(::read(report[0], &said, 1), 1);
    EXPECT_EQ(said, 'e') << "the child ran on alone";
    ::close(report[0]);
}

TEST(EndSignals, AChildWhoseParentWentBeforeItAskedEndsAtOnce) {
    EXPECT_EQ(inChild([] {
                  watchEndSignals();
                  endWithParent(::getppid() + 1);  // not the parent it has: that one went
                  return endSignalCame() ? 0 : 1;
              }),
              0);
    EXPECT_EQ(inChild([] {
                  watchEndSignals();
                  endWithParent(::getppid());
                  return endSignalCame() ? 1 : 0;
              }),
              0);
}

}  // namespace
}  // namespace pinwheel::sdl
