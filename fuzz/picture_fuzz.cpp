// Loads any bytes as a picture file into a block array that lies inside a larger buffer, then
// puts what it loaded at (0, 0) with every put action. Nothing may be written outside the array,
// nothing read outside it, and a refused put must leave the surface as it was.

#include <stdlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "platform/headless/headless_platform.h"

namespace {

using namespace pinwheel;

constexpr std::size_t guardWords = 64;
constexpr std::size_t arrayWords = 801;  // the room a star picture has
constexpr std::uint16_t guardValue = 0x5AA5;
constexpr std::array<PutAction, 5> actions = {PutAction::OR, PutAction::AND, PutAction::INVERT,
                                              PutAction::COPY, PutAction::XOR};

struct Harness {
    Platform platform;
    Machine machine{platform};
    std::filesystem::path folder;
    std::string file;
    // Kept here rather than on the stack, where they would weigh on every run.
    std::array<std::uint16_t, guardWords + arrayWords + guardWords> buffer{};
    std::array<std::uint8_t, surfaceBytes> before{};

    Harness() {
        machine.setScreenMode(13);
        std::string pattern = (std::filesystem::temp_directory_path() / "picture-fuzz-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder = pattern;
        file = (folder / "picture.spr").string();
    }
    ~Harness() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Harness& harness() {
    static Harness instance;
    return instance;
}

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "picture_fuzz: %s\n", what);
        std::abort();
    }
}

void writeInput(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    require(file != nullptr, "cannot write the input file");
    require(size == 0 || std::fwrite(data, 1, size, file) == size, "short write");
    std::fclose(file);
}

void loadAndPut(Harness& harness, std::size_t startWord) {
    auto& buffer = harness.buffer;
    buffer.fill(guardValue);
    const std::span<std::uint16_t> array(buffer.data() + guardWords, arrayWords);
    try {
        harness.machine.loadPicture(harness.file, array, startWord);
    } catch (const FatalError&) {
    }
    for (std::size_t word = 0; word < guardWords; ++word) {
        require(buffer[word] == guardValue, "the load wrote before the array");
        require(buffer[guardWords + arrayWords + word] == guardValue,
                "the load wrote past the array");
    }
    // Put from an exactly sized copy on the heap, so that a read past its end is caught.
    const std::vector<std::uint16_t> block(array.begin() + static_cast<std::ptrdiff_t>(startWord),
                                           array.end());
    for (const PutAction action : actions) {
        harness.before = harness.machine.surface().pixels;
        try {
            harness.machine.putBlock({0, 0}, block, 0, action);
        } catch (const FatalError&) {
            require(harness.machine.surface().pixels == harness.before,
                    "a refused put changed pixels");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& state = harness();
    writeInput(state.file, data, size);
    loadAndPut(state, 0);
    // Again near the array's end, where the room is smallest.
    loadAndPut(state, arrayWords - 1 - size % 32);
    return 0;
}
