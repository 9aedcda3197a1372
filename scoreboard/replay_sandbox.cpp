#include "replay_sandbox.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace pinwheel::scoreboard {

namespace {

// The names the server gives the replay's files; none comes from the recording.
constexpr const char* recordingName = "recording.rec";
constexpr const char* reportName = "report.json";
constexpr const char* errorsName = "runner.err";
constexpr const char* tableName = "hscore.sco";
constexpr std::size_t largestReport = 1 << 20;
constexpr std::size_t largestTable = 64 << 10;
constexpr std::size_t largestErrors = 64 << 10;
constexpr int renewalMilliseconds = 5'000;
constexpr int notExecutedStatus = 127;

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer reserves terabytes of address space for its shadow: a build under it
// cannot limit the address space, and its replays go without that limit.
constexpr bool limitsAddressSpace = false;
#else
constexpr bool limitsAddressSpace = true;
#endif

std::string readUpTo(const std::filesystem::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

bool writeFile(const std::filesystem::path& path, std::string_view bytes) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        return false;
    }
    bool written = true;
    while (!bytes.empty() && written) {
        const ssize_t count = ::write(descriptor, bytes.data(), bytes.size());
        written = count > 0;
        if (written) {
            bytes.remove_prefix(static_cast<std::size_t>(count));
        }
    }
    return ::close(descriptor) == 0 && written;
}

// A folder of the server's own making, removed with all it holds when the replay is done.
class ReplayFolder {
  public:
    explicit ReplayFolder(const std::string& root) {
        std::string pattern = root + "/pinwheel-replay-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~ReplayFolder() {
        std::error_code ignored;
        if (!path_.empty()) {
            std::filesystem::remove_all(path_, ignored);
        }
    }
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace

// The seccomp program, made once before any child is started: a forked child of a threaded
// server may only make system calls until it runs the runner, so it loads the program as it is.
struct ReplaySandbox::Filter {
    std::vector<sock_filter> instructions;
    sock_fprog program{};
};

namespace {

// Every way to a socket refused with EACCES (io_uring can open sockets too); all else allowed.
// A foreign architecture's system calls kill the process, libseccomp's default.
std::vector<sock_filter> networkFilter() {
    const scmp_filter_ctx context = seccomp_init(SCMP_ACT_ALLOW);
    if (context == nullptr) {
        throw std::runtime_error("the replay's seccomp filter cannot be made");
    }
    const int denied = SCMP_ACT_ERRNO(EACCES);
    bool made = seccomp_rule_add(context, denied, SCMP_SYS(socket), 0) == 0 &&
                seccomp_rule_add(context, denied, SCMP_SYS(socketpair), 0) == 0 &&
                seccomp_rule_add(context, denied, SCMP_SYS(io_uring_setup), 0) == 0;
    const int memory = ::memfd_create("replay-filter", MFD_CLOEXEC);
    made = made && memory >= 0 && seccomp_export_bpf(context, memory) == 0;
    seccomp_release(context);
    std::vector<sock_filter> instructions;
    if (made) {
        const off_t size = ::lseek(memory, 0, SEEK_END);
        instructions.resize(static_cast<std::size_t>(size) / sizeof(sock_filter));
        made = size > 0 &&
               ::pread(memory, instructions.data(), static_cast<std::size_t>(size), 0) == size;
    }
    if (memory >= 0) {
        ::close(memory);
    }
    if (!made) {
        throw std::runtime_error("the replay's seccomp filter cannot be made");
    }
    return instructions;
}

[[noreturn]] void runInChild(const std::filesystem::path& folder, const SandboxSetup& setup,
                             const sock_fprog& filter, int errors) {
    ::setpgid(0, 0);
    const int nothing = ::open("/dev/null", O_RDWR);
    if (nothing < 0 || ::dup2(nothing, 0) < 0 || ::dup2(nothing, 1) < 0 || ::dup2(errors, 2) < 0 ||
        ::chdir(folder.c_str()) != 0) {
        ::_exit(notExecutedStatus);
    }
    ::close_range(3, ~0U, 0);
    const auto limit = [](int resource, rlim_t value) {
        const rlimit bounds{value, value};
        return ::setrlimit(resource, &bounds) == 0;
    };
    const SandboxLimits& limits = setup.limits;
    if (!limit(RLIMIT_CPU, static_cast<rlim_t>(limits.processorSeconds)) ||
        !limit(RLIMIT_FSIZE, limits.fileBytes) || !limit(RLIMIT_CORE, 0) ||
        (limitsAddressSpace && !limit(RLIMIT_AS, limits.memoryBytes)) ||
        ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        ::_exit(notExecutedStatus);
    }
    char program[] = "headless";
    char game[] = "game";
    char replayOption[] = "--replay";
    char recording[] = "recording.rec";
    char reportOption[] = "--report";
    char report[] = "report.json";
    char* arguments[] = {program, game, replayOption, recording, reportOption, report, nullptr};
    char* environment[] = {nullptr};
    ::execve(setup.runner.c_str(), arguments, environment);
    ::_exit(notExecutedStatus);
}

// Waits for the child, at most the wall-clock limit, calling `stillAtWork` now and then.
// Answers its wait status and whether it was killed for its time.
std::pair<int, bool> waitForChild(pid_t child, int wallSeconds,
                                  const std::function<void()>& stillAtWork, rusage& usage) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
    bool killed = false;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            ::kill(-child, SIGKILL);
            ::kill(child, SIGKILL);
            killed = true;
            break;
        }
        const int wait = static_cast<int>(std::min<long long>(left, renewalMilliseconds));
        if (handle >= 0) {
            pollfd ended{handle, POLLIN, 0};
            if (::poll(&ended, 1, wait) > 0) {
                break;
            }
        } else {
            // Without process handles (an old kernel): a look every few milliseconds.
            siginfo_t info{};
            const auto step = std::chrono::milliseconds(2);
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
            bool ended = false;
            while (!ended && std::chrono::steady_clock::now() < until) {
                info.si_pid = 0;
                ended = ::waitid(P_PID, static_cast<id_t>(child), &info,
                                 WEXITED | WNOHANG | WNOWAIT) == 0 &&
                        info.si_pid == child;
                if (!ended) {
                    ::usleep(static_cast<useconds_t>(
                        std::chrono::duration_cast<std::chrono::microseconds>(step).count()));
                }
            }
            if (ended) {
                break;
            }
        }
        stillAtWork();
    }
    int status = 0;
    while (::wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (handle >= 0) {
        ::close(handle);
    }
    return {status, killed};
}

}  // namespace

ReplaySandbox::ReplaySandbox(SandboxSetup setup)
    : setup_(std::move(setup)), filter_(std::make_unique<Filter>()) {
    // The runner starts in the replay's folder: paths are made whole from where the server is.
    setup_.runner = std::filesystem::absolute(setup_.runner).string();
    setup_.dataFolder = std::filesystem::absolute(setup_.dataFolder).string();
    if (::access(setup_.runner.c_str(), X_OK) != 0) {
        throw std::runtime_error("the headless runner " + setup_.runner + " cannot be run");
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(setup_.dataFolder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != tableName) {
            dataFiles_.push_back(name);
        }
    }
    if (error || dataFiles_.empty()) {
        throw std::runtime_error("no data files in " + setup_.dataFolder);
    }
    filter_->instructions = networkFilter();
    filter_->program.len = static_cast<unsigned short>(filter_->instructions.size());
    filter_->program.filter = filter_->instructions.data();
}

ReplaySandbox::~ReplaySandbox() = default;

ReplayRun ReplaySandbox::replay(const std::string& recording,
                                const std::function<void()>& stillAtWork) const {
    const auto started = std::chrono::steady_clock::now();
    ReplayRun run;
    const ReplayFolder folder(setup_.scratchRoot);
    if (!folder.made()) {
        return run;
    }
    std::error_code error;
    for (const std::string& name : dataFiles_) {
        std::filesystem::copy_file(std::filesystem::path(setup_.dataFolder) / name,
                                   folder.path() / name, error);
        if (error) {
            return run;
        }
    }
    // The game reads the table the recording brings; an empty file stands for it, so a table
    // found there afterwards is the one the replay wrote.
    if (!writeFile(folder.path() / tableName, "") ||
        !writeFile(folder.path() / recordingName, recording)) {
        return run;
    }
    const int errors =
        ::open((folder.path() / errorsName).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (errors < 0) {
        return run;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        runInChild(folder.path(), setup_, filter_->program, errors);
    }
    ::close(errors);
    if (child < 0) {
        return run;
    }
    rusage usage{};
    const auto [status, killed] =
        waitForChild(child, setup_.limits.wallSeconds, stillAtWork, usage);
    run.processorSeconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.runTime = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
    if (WIFEXITED(status) && WEXITSTATUS(status) == notExecutedStatus) {
        return run;  // NotRun: the sandbox or the runner could not be set up
    }
    if (killed || !WIFEXITED(status)) {
        run.end = ReplayRun::End::OverItsLimits;
        return run;
    }
    run.end = ReplayRun::End::Exited;
    run.exitStatus = WEXITSTATUS(status);
    run.report = readUpTo(folder.path() / reportName, largestReport);
    run.table = readUpTo(folder.path() / tableName, largestTable);
    run.errors = readUpTo(folder.path() / errorsName, largestErrors);
    return run;
}

}  // namespace pinwheel::scoreboard
