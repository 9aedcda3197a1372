// Loading picture files into block arrays. A picture file is a marker byte, two words nothing
// reads, the length of its data, and the data: one image block, read straight into the array.
// The file is opened and closed within the load, and nothing is allocated.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "files/file_errors.h"
#include "files/file_names.h"
#include "machine/machine.h"
#include "screen/block_layout.h"

namespace pinwheel {

namespace {

constexpr std::size_t pictureHeaderBytes = 7;
constexpr std::size_t lengthOffset = 5;

// A file descriptor that is closed when the load ends, whichever way it ends.
class OpenFile {
  public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile() { close(); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int descriptor() const { return descriptor_; }
    void close() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
            descriptor_ = -1;
        }
    }

  private:
    int descriptor_;
};

enum class ReadOutcome { Complete, EndOfFile, Failed };

// Reads exactly bytes.size() bytes unless the file ends first or the read fails.
ReadOutcome readFully(int descriptor, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(descriptor, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return ReadOutcome::Failed;
        }
        if (got == 0) {
            return ReadOutcome::EndOfFile;
        }
        done += static_cast<std::size_t>(got);
    }
    return ReadOutcome::Complete;
}

}  // namespace

void Machine::loadPicture(std::string_view fileName, std::span<std::uint16_t> array,
                          std::size_t startWord, Caller caller) {
    OperationScope scope(*this, Operation::LoadPicture, caller);
    if (!isUsableFileName(fileName)) {
        fail(ErrorMessage::BadFileNameOrNumber);
    }
    std::array<char, longestPathBytes> path{};
    std::memcpy(path.data(), fileName.data(), fileName.size());

    // Not blocking keeps a named pipe from holding up the open; a regular file reads as usual.
    // Every way out of the load closes the file, a failure's too, before it is reported.
    OpenFile file(::open(path.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.descriptor() < 0) {
        fail(fileErrorMessage(errno, FileStep::Opening, fileName));
    }
    struct stat status {};
    if (::fstat(file.descriptor(), &status) != 0 || !S_ISREG(status.st_mode)) {
        fail(ErrorMessage::PathFileAccessError);  // a folder, a device or a pipe
    }

    std::array<std::uint8_t, pictureHeaderBytes> header{};
    const ReadOutcome headerRead = readFully(file.descriptor(), header);
    if (headerRead != ReadOutcome::Complete) {
        fail(headerRead == ReadOutcome::Failed ? ErrorMessage::DeviceIoError
                                               : ErrorMessage::BadFileMode);
    }
    const std::size_t length = readBlockWord(header, lengthOffset);
    const std::span<std::uint8_t> room = blockRoom(array, startWord);
    if (length > room.size()) {
        fail(ErrorMessage::IllegalFunctionCall);  // the data would run past the array's end
    }
    const ReadOutcome dataRead = readFully(file.descriptor(), room.first(length));
    file.close();
    if (dataRead != ReadOutcome::Complete) {
        fail(dataRead == ReadOutcome::Failed ? ErrorMessage::DeviceIoError
                                             : ErrorMessage::BadFileMode);
    }
    chargeUnits(Operation::LoadPicture, static_cast<std::int64_t>(length));
}

}  // namespace pinwheel
