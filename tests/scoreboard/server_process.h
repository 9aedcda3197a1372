#pragma once

// The scoreboard server as its tests and benches run it: a child process on a free loopback
// port, with the store its test names, and what it says on standard error kept in a file.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace pinwheel::testing {

class ServerProcess {
  public:
    // Starts `scoreboard --listen 127.0.0.1:0 --db STORE ARGUMENTS…` and waits for the line that
    // tells its port (at most `startSeconds`). Throws std::runtime_error when it does not come.
    ServerProcess(const std::string& executable, const std::string& store,
                  const std::vector<std::string>& arguments, const std::string& errorsFile,
                  int startSeconds = 60);
    ~ServerProcess();  // ends it with SIGTERM, where it still runs
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return port_; }
    pid_t pid() const { return pid_; }

    // kill -9, and the wait for it.
    void killHard();
    // SIGTERM, and the wait; its exit status (-1: it did not exit by itself).
    int stop();

  private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// The store a test runs against: the environment's SCOREBOARD_TEST_DB (tests/scoreboard/
// run_with_store.sh sets it), else an SQLite file in `scratchFolder`.
std::string storeUnderTest(const std::string& scratchFolder);

}  // namespace pinwheel::testing
