// The seeded generator: a 24-bit linear congruential sequence.

#include <bit>

#include "machine/machine.h"

namespace pinwheel {

namespace {

constexpr std::uint32_t randomMultiplier = 0xFD43FD;  // 16,598,013
constexpr std::uint32_t randomAddend = 0xC39EC3;      // 12,820,163
constexpr std::uint32_t randomMask = 0xFFFFFF;
constexpr float randomScale = 1.0f / 16'777'216.0f;  // 2^-24

}  // namespace

void Machine::seedRandom(double seed, Caller caller) {
    OperationScope scope(*this, Operation::SeedRandom, caller);
    const auto bits = std::bit_cast<std::uint64_t>(seed);
    const auto word2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
    const auto word3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
    // Only the upper half of the double counts, folded to 16 bits; the low byte of the old state
    // stays, so the same seed can start different sequences. Seed 1.0 has words 0x3FF0 and 0,
    // giving 0x3FF000 plus that byte.
    randomState_ = ((word2 ^ word3) << 8) | (randomState_ & 0xFF);
}

float Machine::nextRandom(Caller caller) {
    OperationScope scope(*this, Operation::NextRandom, caller);
    // Unsigned wrap at 32 bits is harmless, as the mask keeps the low 24. A float holds 24 bits
    // exactly, so the result stays below 1.
    randomState_ = (randomState_ * randomMultiplier + randomAddend) & randomMask;
    return static_cast<float>(randomState_) * randomScale;
}

}  // namespace pinwheel
