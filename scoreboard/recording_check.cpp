/*
 * Screens a submitted body by its opening text and by any NUL byte, and separately hashes it to a
 * hex text that identifies the game. The two functions share no state; the digest does not check
 * that the body passed the first one.
 */
#include "recording_check.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

#include "store_error.h"

namespace pinwheel::scoreboard {

namespace {

constexpr std::string_view formatLine = "pinwheel recording ";
constexpr std::string_view runKeyword = "run ";

}  // namespace

std::optional<std::string> bodyProblem(std::string_view body) {
    if (body.empty()) {
        return "the body is empty: a recording was expected";
    }
    if (!body.starts_with(formatLine) || body.find('\0') != std::string_view::npos) {
        return "the body is no recording of this game";
    }
    return std::nullopt;
}

std::string gameDigest(std::string_view body) {
    std::string_view before = body;
    std::string_view after;
    const std::size_t firstEnd = body.find('\n');
    // Only the second line can be the run line. "a\nrun x\nb" is hashed as "a\nb"; without such a
    // line `before` stays the whole body and `after` stays empty.
    if (firstEnd != std::string_view::npos && body.substr(firstEnd + 1).starts_with(runKeyword)) {
        const std::size_t secondEnd = body.find('\n', firstEnd + 1);
        before = body.substr(0, firstEnd + 1);
        after =
            secondEnd == std::string_view::npos ? std::string_view() : body.substr(secondEnd + 1);
    }
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                          &EVP_MD_CTX_free);
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // Two updates in a row give the digest of the joined pieces, so the body needs no copy with
    // the line cut out.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), before.data(), before.size()) != 1 ||
        EVP_DigestUpdate(context.get(), after.data(), after.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1) {
        throw StoreError("the recording's digest could not be taken");
    }
    constexpr std::string_view hex = "0123456789abcdef";
    std::string text;
    for (unsigned int index = 0; index < length; ++index) {
        // High half first: byte 0x3f becomes "3f", and the 32 bytes of a SHA-256 become 64
        // characters.
        text += hex[digest[index] >> 4];
        text += hex[digest[index] & 15];
    }
    return text;
}

}  // namespace pinwheel::scoreboard
