#include "files/text_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "files/file_errors.h"
#include "files/file_names.h"

namespace pinwheel {

namespace {

[[noreturn]] void failWith(ErrorMessage message) {
    throw ChannelError{message};
}

// The directory part of a file name as given ("." for a bare name).
std::string directoryOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : name.substr(0, slash);
}

std::string baseNameOf(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void closeDescriptor(int& descriptor) {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

// Takes a lock that no other program holds, or fails with "Permission denied".
void lockOrFail(int descriptor, int operation) {
    while (::flock(descriptor, operation | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            failWith(ErrorMessage::PermissionDenied);
        }
        return;  // a file system without locks: nobody else can hold one either
    }
}

// The file's bytes up to the first code 26 (nothing after it is ever read).
std::vector<std::uint8_t> readWhole(int descriptor, std::size_t sizeHint) {
    constexpr std::size_t blockBytes = 64 * 1024;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.reserve(sizeHint + 1);
        for (;;) {
            const std::size_t used = bytes.size();
            bytes.resize(used + blockBytes);
            const ssize_t got = ::read(descriptor, bytes.data() + used, blockBytes);
            if (got < 0) {
                bytes.resize(used);
                if (errno == EINTR) {
                    continue;
                }
                failWith(errno == EISDIR ? ErrorMessage::PathFileAccessError
                                         : ErrorMessage::DeviceIoError);
            }
            bytes.resize(used + static_cast<std::size_t>(got));
            if (got == 0) {
                break;
            }
            for (std::size_t at = used; at < bytes.size(); ++at) {
                if (bytes[at] == ByteSource::endOfDataCode) {
                    bytes.resize(at);
                    return bytes;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        failWith(ErrorMessage::OutOfMemory);
    }
    bytes.shrink_to_fit();
    return bytes;
}

void writeAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            failWith(fileErrorMessage(errno, FileStep::Transferring, ""));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Flushes a directory's entries to the disk, so that a rename in it survives a power cut.
void syncDirectory(const std::string& directory) {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);  // best effort: the rename itself has been done
        ::close(descriptor);
    }
}

// The name the new file is written under: hidden, beside the old one, unique. The base name is
// shortened so that the temporary name stays within the directory entry limit.
std::string temporaryTemplateFor(const std::string& finalPath) {
    constexpr std::size_t baseNameRoom = 200;
    const std::string directory = directoryOf(finalPath);
    std::string name = directory == "/" ? "/" : directory + "/";
    name += '.';
    name += baseNameOf(finalPath).substr(0, baseNameRoom);
    name += ".XXXXXX";
    return name;
}

// The full name of a file in an existing directory.
std::string absolutePathOf(const std::string& name) {
    char* const directory = ::realpath(directoryOf(name).c_str(), nullptr);
    if (directory == nullptr) {
        failWith(fileErrorMessage(errno, FileStep::Opening, name));
    }
    std::string path(directory);
    std::free(directory);
    if (path != "/") {
        path += '/';
    }
    return path + baseNameOf(name);
}

mode_t newFilePermissions() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The file a write replaces: its full name (through a symbolic link, the file it names, so
// that the link stays; held by its full name so the close finds it whatever the current
// directory is then) and, when it exists already, its status.
struct FileToReplace {
    std::string path;
    std::optional<struct stat> status;
};

FileToReplace findFileToReplace(const std::string& name) {
    std::string path = name;
    struct stat status {};
    bool exists = ::lstat(name.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) {
        failWith(fileErrorMessage(errno, FileStep::Opening, name));
    }
    if (exists && S_ISLNK(status.st_mode)) {
        if (char* resolved = ::realpath(name.c_str(), nullptr)) {
            path = resolved;
            std::free(resolved);
        }
        exists = ::stat(path.c_str(), &status) == 0;
    }
    if (!exists && !isDirectory(directoryOf(path))) {
        failWith(ErrorMessage::PathNotFound);
    }
    if (exists && !S_ISREG(status.st_mode)) {
        failWith(ErrorMessage::PathFileAccessError);  // a directory, a device, a pipe
    }
    if (exists && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // Write-protected for everyone. A superuser's open passes the permission bits, and the
        // rename would then replace the protected file: it is refused to every user alike.
        failWith(ErrorMessage::PathFileAccessError);
    }
    FileToReplace target{absolutePathOf(path), std::nullopt};
    if (exists) {
        target.status = status;
    }
    return target;
}

// Opens the old file for writing, to learn whether this program may write it, and holds it
// locked against other programs until the new file replaces it.
int lockOldFile(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        failWith(fileErrorMessage(errno, FileStep::Opening, path));
    }
    int held = descriptor;
    try {
        lockOrFail(held, LOCK_EX);
    } catch (const ChannelError&) {
        closeDescriptor(held);
        throw;
    }
    return held;
}

// The new file takes the old one's permissions and owner, or those of a newly made file.
void takePermissions(int descriptor, const std::optional<struct stat>& oldStatus) {
    if (!oldStatus) {
        ::fchmod(descriptor, newFilePermissions());
        return;
    }
    ::fchmod(descriptor, oldStatus->st_mode & 07777);
    if (::geteuid() == 0) {
        [[maybe_unused]] const int ignored =
            ::fchown(descriptor, oldStatus->st_uid, oldStatus->st_gid);
    }
}

void checkFileName(std::string_view fileName) {
    if (!isUsableFileName(fileName)) {
        failWith(ErrorMessage::BadFileNameOrNumber);
    }
}

}  // namespace

TextChannels::~TextChannels() {
    for (Channel& channel : channels_) {
        release(channel);
    }
}

TextChannels::Channel& TextChannels::channelAt(int channel) {
    if (channel < firstChannel || channel > lastChannel) {
        failWith(ErrorMessage::BadFileNameOrNumber);
    }
    return channels_[static_cast<std::size_t>(channel - firstChannel)];
}

void TextChannels::refuseFileInUse(const std::optional<FileIdentity>& file,
                                   const std::string& finalPath, FileMode mode) const {
    for (const Channel& other : channels_) {
        const bool sameFile = (file && other.file == file) ||
                              (other.state == State::Writing && other.finalPath == finalPath);
        if (sameFile && (mode == FileMode::Writing || other.state == State::Writing)) {
            failWith(ErrorMessage::FileAlreadyOpen);
        }
    }
}

void TextChannels::open(std::string_view fileName, int channel, FileMode mode) {
    Channel& opened = channelAt(channel);
    if (opened.state != State::Closed) {
        failWith(ErrorMessage::FileAlreadyOpen);
    }
    checkFileName(fileName);
    const std::string name(fileName);
    if (mode == FileMode::Reading) {
        openForReading(opened, name);
    } else {
        openForWriting(opened, name);
    }
}

void TextChannels::openForReading(Channel& channel, const std::string& name) {
    // Non-blocking, so that a named pipe cannot hang the open; it is refused below.
    int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0) {
        failWith(fileErrorMessage(errno, FileStep::Opening, name));
    }
    try {
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) {
            failWith(ErrorMessage::DeviceIoError);
        }
        if (!S_ISREG(status.st_mode)) {
            failWith(ErrorMessage::PathFileAccessError);
        }
        channel.file = FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                                    static_cast<std::uint64_t>(status.st_ino)};
        refuseFileInUse(channel.file, {}, FileMode::Reading);
        lockOrFail(descriptor, LOCK_SH);
        channel.bytes = readWhole(descriptor, static_cast<std::size_t>(status.st_size));
    } catch (const ChannelError&) {
        closeDescriptor(descriptor);
        release(channel);
        throw;
    }
    closeDescriptor(descriptor);
    channel.source = ByteSource(std::span<const std::uint8_t>(channel.bytes));
    channel.state = State::Reading;
}

void TextChannels::openForWriting(Channel& channel, const std::string& name) {
    const FileToReplace target = findFileToReplace(name);
    std::optional<FileIdentity> oldFile;
    if (target.status) {
        oldFile = FileIdentity{static_cast<std::uint64_t>(target.status->st_dev),
                               static_cast<std::uint64_t>(target.status->st_ino)};
    }
    refuseFileInUse(oldFile, target.path, FileMode::Writing);

    int oldDescriptor = target.status ? lockOldFile(target.path) : -1;
    std::string temporaryPath = temporaryTemplateFor(target.path);
    const int descriptor = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (descriptor < 0) {
        const int error = errno;
        if (oldDescriptor >= 0 && (error == EACCES || error == EPERM)) {
            rewriteInPlace(channel, oldDescriptor, target.path, oldFile);
            return;
        }
        closeDescriptor(oldDescriptor);
        failWith(fileErrorMessage(error, FileStep::Creating, temporaryPath));
    }
    takePermissions(descriptor, target.status);

    channel.temporaryDescriptor = descriptor;
    channel.temporaryPath = std::move(temporaryPath);
    channel.finalPath = target.path;
    channel.oldFileDescriptor = oldDescriptor;
    channel.file = oldFile;
    channel.state = State::Writing;
}

// The folder takes no new file, but the file may be written: it loses its old contents now and
// takes the records itself, as a plain open for writing does. A program stopped before the close
// then leaves the file as far as it was written.
void TextChannels::rewriteInPlace(Channel& channel, int oldDescriptor, const std::string& path,
                                  const std::optional<FileIdentity>& oldFile) {
    if (::ftruncate(oldDescriptor, 0) != 0) {
        const int error = errno;
        closeDescriptor(oldDescriptor);
        failWith(fileErrorMessage(error, FileStep::Transferring, path));
    }
    channel.finalPath = path;
    channel.oldFileDescriptor = oldDescriptor;
    channel.file = oldFile;
    channel.inPlace = true;
    channel.state = State::Writing;
}

ByteSource& TextChannels::readingSource(int channel) {
    Channel& reading = channelAt(channel);
    switch (reading.state) {
        case State::Closed:
            failWith(ErrorMessage::BadFileNameOrNumber);
        case State::Writing:
            failWith(ErrorMessage::InputPastEndOfFile);
        case State::Reading:
            break;
    }
    return reading.source;
}

std::string_view TextChannels::readBytes(int channel) {
    const Channel& reading = channelAt(channel);
    return {reinterpret_cast<const char*>(reading.bytes.data()), reading.bytes.size()};
}

void TextChannels::replaceReadBytes(int channel, std::string_view bytes) {
    Channel& reading = channelAt(channel);
    reading.bytes.assign(bytes.begin(), bytes.end());
    reading.source = ByteSource(std::span<const std::uint8_t>(reading.bytes));
}

void TextChannels::write(int channel, std::string_view bytes) {
    Channel& writing = channelAt(channel);
    switch (writing.state) {
        case State::Closed:
            failWith(ErrorMessage::BadFileNameOrNumber);
        case State::Reading:
            failWith(ErrorMessage::BadFileMode);
        case State::Writing:
            break;
    }
    try {
        writeAll(writing.inPlace ? writing.oldFileDescriptor : writing.temporaryDescriptor, bytes);
    } catch (const ChannelError&) {
        release(writing);  // a full disk leaves the old file whole (unless rewritten in place)
        throw;
    }
}

void TextChannels::close(int channel) {
    Channel& closing = channelAt(channel);
    switch (closing.state) {
        case State::Closed:
            return;
        case State::Reading:
            release(closing);
            return;
        case State::Writing:
            replaceOldFile(closing);
            return;
    }
}

void TextChannels::replaceOldFile(Channel& channel) {
    if (channel.inPlace) {
        finishInPlace(channel);
        return;
    }
    try {
        if (::fsync(channel.temporaryDescriptor) != 0 && errno != EINVAL && errno != EROFS) {
            failWith(fileErrorMessage(errno, FileStep::Transferring, channel.temporaryPath));
        }
        const int descriptor = channel.temporaryDescriptor;
        channel.temporaryDescriptor = -1;
        if (::close(descriptor) != 0 && errno != EINTR) {
            failWith(fileErrorMessage(errno, FileStep::Transferring, channel.temporaryPath));
        }
        if (::rename(channel.temporaryPath.c_str(), channel.finalPath.c_str()) != 0) {
            failWith(fileErrorMessage(errno, FileStep::Transferring, channel.finalPath));
        }
    } catch (const ChannelError&) {
        release(channel);
        throw;
    }
    syncDirectory(directoryOf(channel.finalPath));
    channel.temporaryPath.clear();  // renamed: nothing is left to remove
    release(channel);
}

void TextChannels::finishInPlace(Channel& channel) {
    const int descriptor = channel.oldFileDescriptor;
    channel.oldFileDescriptor = -1;
    int error = 0;
    if (::fsync(descriptor) != 0 && errno != EINVAL && errno != EROFS) {
        error = errno;
    }
    if (::close(descriptor) != 0 && errno != EINTR && error == 0) {
        error = errno;
    }
    const std::string path = channel.finalPath;
    release(channel);
    if (error != 0) {
        failWith(fileErrorMessage(error, FileStep::Transferring, path));
    }
}

void TextChannels::release(Channel& channel) {
    closeDescriptor(channel.temporaryDescriptor);
    if (!channel.temporaryPath.empty()) {
        ::unlink(channel.temporaryPath.c_str());
    }
    closeDescriptor(channel.oldFileDescriptor);
    channel.temporaryPath.clear();
    channel.finalPath.clear();
    channel.inPlace = false;
    channel.file.reset();
    channel.bytes = {};
    channel.source = ByteSource();
    channel.state = State::Closed;
}

void TextChannels::closeAll(OpenFiles what) {
    std::optional<ErrorMessage> firstFailure;
    for (int channel = firstChannel; channel <= lastChannel; ++channel) {
        Channel& closing = channelAt(channel);
        if (what == OpenFiles::Abandon) {
            release(closing);
            continue;
        }
        try {
            close(channel);
        } catch (const ChannelError& error) {
            if (!firstFailure) {
                firstFailure = error.message;
            }
        }
    }
    if (firstFailure) {
        throw FatalError(*firstFailure, "closeTextFile", Caller::current());
    }
}

}  // namespace pinwheel
