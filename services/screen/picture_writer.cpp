// Picture files and image blocks built from pixels, for the data tools.

#include "screen/picture_writer.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "screen/block_layout.h"

namespace pinwheel {

namespace {

// Turns pixels, or a block already lying in a word array, into the bytes of a picture file and
// writes them out. Pixels are checked, laid behind a block header and wrapped in the file header,
// and the whole content is built in memory before the destination is opened, so a refused picture
// leaves an existing file untouched. A block taken from an array is judged instead by the shape
// its own header gives.
constexpr std::uint16_t unusedAddressWord = 0;

void checkPicture(const PicturePixels& picture) {
    if (picture.width < 1 || picture.width > largestBlockWidth || picture.height < 1 ||
        picture.height > largestBlockHeight) {
        throw std::invalid_argument("a picture is 1..320 pixels wide and 1..200 high");
    }
    // Both sides are known to be positive here, so the casts cannot turn a negative size into a
    // huge count.
    if (picture.pixels.size() !=
        static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
        throw std::invalid_argument("a picture needs width × height pixels");
    }
}

// Low byte first, whatever the host's byte order: 64004 (0xFA04) is appended as 0x04, then 0xFA.
void appendWord(std::vector<std::uint8_t>& bytes, std::uint16_t word) {
    bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(word >> 8));
}

std::vector<std::uint8_t> fileAround(std::span<const std::uint8_t> block) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(7 + block.size());
    bytes.push_back(pictureMarker);
    appendWord(bytes, unusedAddressWord);  // segment
    appendWord(bytes, unusedAddressWord);  // offset
    // The length has only 16 bits. The largest block, 4 + 320 × 200 = 64004 bytes, still fits, so
    // callers must hold to the size limits before coming here.
    appendWord(bytes, static_cast<std::uint16_t>(block.size()));
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the test after it also catches a failure of that
    // last write, along with a failed open.
    file.close();
    if (!file) {
        throw std::runtime_error("cannot write the picture file " + path.string());
    }
}

}  // namespace

std::vector<std::uint8_t> blockBytes(const PicturePixels& picture) {
    checkPicture(picture);
    std::vector<std::uint8_t> bytes(blockByteCount(picture.width, picture.height));
    writeBlockHeader(bytes, picture.width, picture.height);
    std::copy(picture.pixels.begin(), picture.pixels.end(), bytes.begin() + blockHeaderBytes);
    return bytes;
}

void buildBlock(std::span<std::uint16_t> array, std::size_t startWord,
                const PicturePixels& picture) {
    const std::vector<std::uint8_t> bytes = blockBytes(picture);
    const std::span<std::uint8_t> room = blockRoom(array, startWord);
    // Tested before the copy, so a block that is too large leaves the array as it was.
    if (bytes.size() > room.size()) {
        throw std::invalid_argument("the block does not fit the array from its starting word");
    }
    std::copy(bytes.begin(), bytes.end(), room.begin());
}

std::vector<std::uint8_t> pictureFileBytes(const PicturePixels& picture) {
    return fileAround(blockBytes(picture));
}

std::vector<std::uint8_t> pictureFileBytes(std::span<const std::uint16_t> array,
                                           std::size_t startWord) {
    const std::span<const std::uint8_t> room = blockRoom(array, startWord);
    const std::optional<BlockShape> shape = blockShapeIn(room);
    if (!shape || shape->width > largestBlockWidth || shape->height > largestBlockHeight) {
        throw std::invalid_argument("no sound block of at most 320 × 200 at that word");
    }
    // The room runs on to the array's end; cutting it to the block keeps trailing words out of the
    // file and its length.
    return fileAround(room.first(blockByteCount(shape->width, shape->height)));
}

void writePictureFile(const std::filesystem::path& path, const PicturePixels& picture) {
    writeFile(path, pictureFileBytes(picture));
}

void writePictureFile(const std::filesystem::path& path, std::span<const std::uint16_t> array,
                      std::size_t startWord) {
    writeFile(path, pictureFileBytes(array, startWord));
}

}  // namespace pinwheel
