// Palette files: 768 numbers read one by one into the palette port, entry 0's red first.

#include <cmath>

#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr int paletteChannel = 1;
constexpr int paletteComponentCount = 768;
constexpr double portValueCount = 256.0;  // the port takes the low 8 bits of what is sent

// The low 8 bits of a whole number held in a double, exact for any magnitude.
int lowByteOf(double whole) {
    double low = std::fmod(whole, portValueCount);
    if (low < 0) {
        low += portValueCount;
    }
    return static_cast<int>(low);
}

}  // namespace

void Machine::loadPalette(std::string_view fileName, Caller caller) {
    OperationScope scope(*this, Operation::LoadPalette, caller);
    setPaletteWriteIndex(0);
    openTextFile(fileName, paletteChannel, FileMode::Reading);
    for (int component = 1; component <= paletteComponentCount; ++component) {
        const float value = readNumber(paletteChannel);
        writePaletteComponent(lowByteOf(roundHalfEven(value)));
    }
    closeTextFile(paletteChannel);
}

}  // namespace pinwheel
