#pragma once

// Text record files: channels 1..255, each closed, open for reading or open for writing.
//
// A file opened for reading is read whole when it is opened (the programs' files are small and
// are opened only at start-up and at game over), so reading items needs no file access at all.
//
// A file opened for writing replaces the old one only when its channel is closed: the records go
// to a new file beside it in the same directory, which is flushed to the disk and then renamed
// over the old name. A program that stops between the open and the close (a fatal error, a kill,
// a full disk) leaves the old file whole. Where the directory takes no new file but the old file
// may be written, the old file itself is emptied at the open and written, as a plain open for
// writing does.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/item_reader.h"
#include "machine/fatal_error.h"

namespace pinwheel {

enum class FileMode { Reading, Writing };
enum class OpenFiles { Keep, Abandon };

// The failure of a channel operation; the machine turns it into the fatal error of the operation
// that met it.
struct ChannelError {
    ErrorMessage message;
};

class TextChannels {
  public:
    static constexpr int firstChannel = 1;
    static constexpr int lastChannel = 255;

    TextChannels() = default;
    TextChannels(const TextChannels&) = delete;
    TextChannels& operator=(const TextChannels&) = delete;
    // Channels still open are abandoned: nothing written through them replaces any file.
    ~TextChannels();

    // Each of these throws ChannelError.
    void open(std::string_view fileName, int channel, FileMode mode);
    // The unread data of a channel open for reading.
    ByteSource& readingSource(int channel);
    // All the bytes of a channel just opened for reading, and what it reads instead (a replay
    // reads what the file held when the run was recorded).
    std::string_view readBytes(int channel);
    void replaceReadBytes(int channel, std::string_view bytes);
    // Appends bytes to a channel open for writing.
    void write(int channel, std::string_view bytes);
    // Releases the channel; a written file then replaces the old one. A closed channel stays so.
    void close(int channel);

    // Closes every open channel: written files are kept (Keep) or left as they were before they
    // were opened (Abandon, after a fatal error). Keep throws FatalError for the first failure,
    // after it has closed all the others.
    void closeAll(OpenFiles what);

  private:
    enum class State { Closed, Reading, Writing };

    // A file by its device and file number, whatever name it was opened under.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t number = 0;
        bool operator==(const FileIdentity&) const = default;
    };

    struct Channel {
        State state = State::Closed;
        // The file read, or the old file being replaced (none for a new file).
        std::optional<FileIdentity> file;
        // Reading: the file's bytes and the place reached in them.
        std::vector<std::uint8_t> bytes;
        ByteSource source;
        // Writing: the new file, the name it will take, and the old file under that name, held
        // open and locked until the new one replaces it (-1 when there is none).
        int temporaryDescriptor = -1;
        std::string temporaryPath;
        std::string finalPath;
        int oldFileDescriptor = -1;
        // The old file is being written itself: the directory takes no new one.
        bool inPlace = false;
    };

    Channel& channelAt(int channel);
    // Fails with "File already open" when another channel writes the file, or reads it while
    // it is to be written.
    void refuseFileInUse(const std::optional<FileIdentity>& file, const std::string& finalPath,
                         FileMode mode) const;
    void openForReading(Channel& channel, const std::string& name);
    void openForWriting(Channel& channel, const std::string& name);
    void rewriteInPlace(Channel& channel, int oldDescriptor, const std::string& path,
                        const std::optional<FileIdentity>& oldFile);
    void replaceOldFile(Channel& channel);
    void finishInPlace(Channel& channel);
    // Frees a channel. A new file still written through it is removed: the old one stays whole.
    static void release(Channel& channel);

    std::array<Channel, lastChannel> channels_;
};

}  // namespace pinwheel
