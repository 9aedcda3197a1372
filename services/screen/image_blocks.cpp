// Capture of a screen rectangle into a block, and the put of a block back onto the screen with
// one of the five put actions. Neither clips: a rectangle off the screen, or a block that does not
// fit its room, is refused before anything is read or written.

#include <algorithm>
#include <cstring>

#include "machine/machine.h"
#include "screen/block_layout.h"

namespace pinwheel {

namespace {

// Combines each row of a block with the surface under it. The actions are bitwise, so eight
// bytes combined as one word give each byte the result it would get alone.
template <typename Combine>
void combineRows(std::uint8_t* surfaceTopLeft, const std::uint8_t* blockPixels, BlockShape shape,
                 Combine combine) {
    using Word = std::uint64_t;
    const auto rowBytes = static_cast<std::size_t>(shape.width);
    for (int row = 0; row < shape.height; ++row) {
        std::uint8_t* target = surfaceTopLeft + surfaceWidth * row;
        const std::uint8_t* source = blockPixels + rowBytes * static_cast<std::size_t>(row);
        std::size_t column = 0;
        for (; column + sizeof(Word) <= rowBytes; column += sizeof(Word)) {
            Word surfaceWord;
            Word blockWord;
            std::memcpy(&surfaceWord, target + column, sizeof(Word));
            std::memcpy(&blockWord, source + column, sizeof(Word));
            const Word combined = combine(surfaceWord, blockWord);
            std::memcpy(target + column, &combined, sizeof(Word));
        }
        for (; column < rowBytes; ++column) {
            target[column] = static_cast<std::uint8_t>(combine(target[column], source[column]));
        }
    }
}

// One row as one run of bytes. The library's memmove, because with the row width bounded by the
// screen the compiler expands a memcpy inline as a string instruction that is slow for short rows.
void copyRun(std::uint8_t* target, const std::uint8_t* source, std::size_t bytes) {
    std::memmove(target, source, bytes);
}

void copyRows(std::uint8_t* surfaceTopLeft, const std::uint8_t* blockPixels, BlockShape shape) {
    const auto rowBytes = static_cast<std::size_t>(shape.width);
    if (shape.width == surfaceWidth) {
        // Rows as wide as the screen lie end to end on the surface as in the block: one run.
        std::memcpy(surfaceTopLeft, blockPixels, rowBytes * static_cast<std::size_t>(shape.height));
        return;
    }
    for (int row = 0; row < shape.height; ++row) {
        copyRun(surfaceTopLeft + surfaceWidth * row, blockPixels + rowBytes * row, rowBytes);
    }
}

bool liesOnScreen(int left, int top, int right, int bottom) {
    return left >= 0 && right < surfaceWidth && top >= 0 && bottom < surfaceHeight;
}

}  // namespace

void Machine::captureBlock(Point corner1, Point corner2, std::span<std::uint16_t> array,
                           std::size_t startWord, Caller caller) {
    OperationScope scope(*this, Operation::CaptureBlock, caller);
    requireGraphicsMode();
    const int left = std::min(corner1.x.value(), corner2.x.value());
    const int right = std::max(corner1.x.value(), corner2.x.value());
    const int top = std::min(corner1.y.value(), corner2.y.value());
    const int bottom = std::max(corner1.y.value(), corner2.y.value());
    const BlockShape shape{right - left + 1, bottom - top + 1};
    const std::span<std::uint8_t> room = blockRoom(array, startWord);
    if (!liesOnScreen(left, top, right, bottom) ||
        blockByteCount(shape.width, shape.height) > room.size()) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
    writeBlockHeader(room, shape.width, shape.height);
    const auto rowBytes = static_cast<std::size_t>(shape.width);
    const std::uint8_t* surfaceTopLeft = &surface_.pixels[left + surfaceWidth * top];
    std::uint8_t* blockPixels = room.data() + blockHeaderBytes;
    for (int row = 0; row < shape.height; ++row) {
        copyRun(blockPixels + rowBytes * row, surfaceTopLeft + surfaceWidth * row, rowBytes);
    }
    chargeUnits(Operation::CaptureBlock, static_cast<std::int64_t>(shape.width) * shape.height);
    lastX_ = corner2.x.value();
    lastY_ = corner2.y.value();
}

void Machine::putBlock(Point topLeft, std::span<const std::uint16_t> array, std::size_t startWord,
                       PutAction action, Caller caller) {
    OperationScope scope(*this, Operation::PutBlock, caller);
    requireGraphicsMode();
    const std::span<const std::uint8_t> room = blockRoom(array, startWord);
    const std::optional<BlockShape> shape = blockShapeIn(room);
    const int x = topLeft.x.value();
    const int y = topLeft.y.value();
    const bool knownAction = static_cast<unsigned>(action) <= static_cast<unsigned>(PutAction::XOR);
    if (!knownAction || !shape ||
        !liesOnScreen(x, y, x + shape->width - 1, y + shape->height - 1)) {
        fail(ErrorMessage::IllegalFunctionCall);
    }
    std::uint8_t* target = &surface_.pixels[x + surfaceWidth * y];
    const std::uint8_t* source = room.data() + blockHeaderBytes;
    switch (action) {
        case PutAction::COPY:
            copyRows(target, source, *shape);
            break;
        case PutAction::OR:
            combineRows(target, source, *shape, [](auto d, auto s) { return d | s; });
            break;
        case PutAction::AND:
            combineRows(target, source, *shape, [](auto d, auto s) { return d & s; });
            break;
        case PutAction::INVERT:
            combineRows(target, source, *shape, [](auto, auto s) { return ~s; });
            break;
        case PutAction::XOR:
            combineRows(target, source, *shape, [](auto d, auto s) { return d ^ s; });
            break;
    }
    surface_.changed = true;
    chargeUnits(Operation::PutBlock, static_cast<std::int64_t>(shape->width) * shape->height);
    lastX_ = x;
    lastY_ = y;
}

}  // namespace pinwheel
