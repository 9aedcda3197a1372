#pragma once

// The replay of a recording in a child process that can do little harm: the headless runner,
// started directly (no shell) with a command line of the server's own, in a fresh folder that the
// server made (mkdtemp) holding only copies of the data files and the recording under a name of
// the server's; with limits on its processor time, memory, the size of any file it writes and
// its wall-clock time; with standard input closed and no other descriptors; and under a seccomp
// filter that refuses it every socket, so it has no network. Nothing the recording holds reaches
// a path, a command line or a shell.

#include <functional>
#include <memory>
#include <string>

#include "replay_verdict.h"

namespace pinwheel::scoreboard {

struct SandboxLimits {
    int processorSeconds = 30;
    std::size_t memoryBytes = std::size_t{1} << 30;  // of address space
    std::size_t fileBytes = std::size_t{4} << 20;    // the largest file it may write
    int wallSeconds = 60;
};

struct SandboxSetup {
    std::string runner;       // the headless runner's executable
    std::string dataFolder;   // the data files the game reads
    std::string scratchRoot;  // where the replays' folders are made
    SandboxLimits limits;
};

class ReplaySandbox {
  public:
    // Checks the runner and the data, and prepares the filter; throws std::runtime_error with
    // one line when it cannot.
    explicit ReplaySandbox(SandboxSetup setup);
    ~ReplaySandbox();
    ReplaySandbox(const ReplaySandbox&) = delete;
    ReplaySandbox& operator=(const ReplaySandbox&) = delete;

    // Replays `recording`; `stillAtWork` is called every few seconds while it runs. Safe to
    // call from several threads at once.
    ReplayRun replay(const std::string& recording, const std::function<void()>& stillAtWork) const;

  private:
    struct Filter;
    SandboxSetup setup_;
    std::vector<std::string> dataFiles_;  // their names in the data folder
    std::unique_ptr<Filter> filter_;
};

}  // namespace pinwheel::scoreboard
