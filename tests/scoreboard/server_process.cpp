/*
 * Starts the scoreboard server as a child process, reads its standard output through a pipe until
 * it announces its address, and takes the port from there. Ending it always pairs a signal with a
 * wait, so no zombie is left. The methods share pid_, which is -1 once the child has been waited
 * for; stopping or killing needs a child that has not been.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <stdexcept>

#include "spawn_list.h"

extern char** environ;

namespace pinwheel::testing {

ServerProcess::ServerProcess(const std::string& executable, const std::string& store,
                             const std::vector<std::string>& arguments,
                             const std::string& errorsFile, int startSeconds) {
    std::vector<std::string> words = {executable, "--listen", "127.0.0.1:0", "--db", store};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = spawnList(words);
    int output[2];
    // Close-on-exec keeps both pipe ends out of the child, except the copy made as its standard
    // output.
    if (::pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the server");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0644);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    // The parent's write end must go too, or a server that dies early would never show as end of
    // file below.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        throw std::runtime_error("cannot start " + executable);
    }
    // "scoreboard: serving http://127.0.0.1:PORT/ ..."
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(startSeconds);
    const std::regex serving("http://127\\.0\\.0\\.1:([0-9]+)/");
    std::smatch match;
    // Output may arrive in pieces, so the whole text is searched each time. The closing slash
    // keeps a port cut short, such as 80 of 8080, from matching.
    while (!std::regex_search(said, match, serving) &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd readable{output[0], POLLIN, 0};
        if (::poll(&readable, 1, 100) <= 0) {
            continue;
        }
        char bytes[256];
        const ssize_t count = ::read(output[0], bytes, sizeof bytes);
        if (count <= 0) {
            break;
        }
        said.append(bytes, static_cast<std::size_t>(count));
    }
    ::close(output[0]);
    // Stopped here because a constructor that throws never runs its destructor.
    if (!std::regex_search(said, match, serving)) {
        stop();
        throw std::runtime_error("the server did not start: " + said);
    }
    port_ = std::stoi(match[1]);
}

ServerProcess::~ServerProcess() {
    // With pid_ at -1, kill would signal every process this user may signal.
    if (pid_ > 0) {
        stop();
    }
}

void ServerProcess::killHard() {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

int ServerProcess::stop() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string storeUnderTest(const std::string& scratchFolder) {
    const char* given = std::getenv("SCOREBOARD_TEST_DB");
    if (given != nullptr && given[0] != '\0') {
        return given;
    }
    return "sqlite:" + scratchFolder + "/scoreboard.sqlite";
}

}  // namespace pinwheel::testing
