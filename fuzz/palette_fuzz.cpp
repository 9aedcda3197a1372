// Loads arbitrary bytes as a palette file on a fresh machine in graphics mode 13.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/machine.h"
#include "platform/headless/headless_platform.h"

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// One directory for the whole run, removed at its end.
class FuzzDirectory {
  public:
    FuzzDirectory() {
        // mkdtemp replaces the six X's in place, so the string must be writable, and it holds the
        // real folder name only after the call.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "pinwheel-palette-fuzz-XXXXXX").string();
        require(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~FuzzDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path file() const { return path_ / "palette.pal"; }

  private:
    std::filesystem::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and shared by later ones; an abort in require skips its destructor,
    // so the failing palette file stays on disk.
    static const FuzzDirectory directory;
    const std::string fileName = directory.file().string();
    {
        // The inner scope closes the stream, so the bytes are flushed before loadPalette opens the
        // file.
        std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    // A new machine for each input keeps earlier loads out of the call count checked below.
    pinwheel::Platform platform;
    pinwheel::Machine machine{platform};
    machine.setScreenMode(13);
    try {
        machine.loadPalette(fileName);
        // An accepted file sets 256 colours of three components each: 256 × 3 = 768 writes.
        require(machine.callCount(pinwheel::Operation::WritePaletteComponent) == 768);
    } catch (const pinwheel::FatalError& error) {
        require(error.message() == pinwheel::ErrorMessage::InputPastEndOfFile ||
                error.message() == pinwheel::ErrorMessage::Overflow);
    }
    // This also runs after a refused load, so a partly written palette must keep to 0..63 too.
    for (const std::uint8_t component : machine.surface().palette) {
        require(component < 64);
    }
    return 0;
}
