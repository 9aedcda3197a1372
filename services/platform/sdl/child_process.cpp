#include "platform/sdl/child_process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

extern char** environ;

namespace pinwheel::sdl {

namespace {

std::filesystem::path ownExecutableFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

}  // namespace

ChildStart runExecutableBesideThisOne(std::string_view name) {
    const std::filesystem::path folder = ownExecutableFolder();
    if (folder.empty()) {
        return ChildStart::Failed;
    }
    const std::string path = (folder / std::string(name)).string();
    if (::access(path.c_str(), X_OK) != 0) {
        return ChildStart::NotFound;
    }
    std::string argument0(name);
    char* const arguments[] = {argument0.data(), nullptr};
    pid_t child = 0;
    const int failure = ::posix_spawn(&child, path.c_str(), nullptr, nullptr, arguments, environ);
    if (failure == ENOMEM || failure == EAGAIN) {
        return ChildStart::OutOfMemory;
    }
    if (failure == ENOENT || failure == EACCES || failure == ENOEXEC) {
        return ChildStart::NotFound;
    }
    if (failure != 0) {
        return ChildStart::Failed;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
    }
    return ChildStart::Ran;  // its exit status is not the game's business
}

}  // namespace pinwheel::sdl
