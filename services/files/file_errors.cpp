/*
 * Turns a host error number into the program's own message, using the step that failed where one
 * number has several meanings. Only a missing file needs a further look at the disk, to tell an
 * absent file from an absent directory.
 */
#include "files/file_errors.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "files/file_names.h"

namespace pinwheel {

namespace {

// Whether the directory part of `path` exists (a bare name lies in the current directory).
bool directoryExists(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos || slash == 0) {
        return true;
    }
    // A fixed buffer avoids allocating. It starts zeroed and the copy is shorter than it, so a
    // terminator follows: "saves/a.dat" has its slash at 5, and "saves" is what stat() sees.
    std::array<char, longestPathBytes> directory{};
    if (slash >= directory.size()) {
        return false;
    }
    std::memcpy(directory.data(), path.data(), slash);
    struct stat status {};
    return ::stat(directory.data(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

ErrorMessage fileErrorMessage(int error, FileStep step, std::string_view path) {
    switch (error) {
        case ENOENT:
            return directoryExists(path) ? ErrorMessage::FileNotFound : ErrorMessage::PathNotFound;
        case ENOTDIR:
        case ELOOP:
            return ErrorMessage::PathNotFound;
        case ENAMETOOLONG:
            return ErrorMessage::BadFileNameOrNumber;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return ErrorMessage::PathFileAccessError;
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Where both names share one value, a second label would be a duplicate case and not
        // compile.
        case EWOULDBLOCK:
#endif
        case EBUSY:
        case ETXTBSY:
            return ErrorMessage::PermissionDenied;
        case EMFILE:
        case ENFILE:
        case EMLINK:
            return ErrorMessage::TooManyFiles;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return step == FileStep::Creating ? ErrorMessage::TooManyFiles : ErrorMessage::DiskFull;
        case ENOMEM:
            return ErrorMessage::OutOfMemory;
        default:  // EIO and the rest
            // An unlisted error counts as a device fault only once data is being moved; while
            // opening or creating it is an access error.
            return step == FileStep::Transferring ? ErrorMessage::DeviceIoError
                                                  : ErrorMessage::PathFileAccessError;
    }
}

}  // namespace pinwheel
