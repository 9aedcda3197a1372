/*
 * Pairs an error code with its message and the place it arose. The exception stores the code,
 * operation and caller; the texts are looked up or put together only when asked for.
 */
#include "machine/fatal_error.h"

#include <array>
#include <cstdio>

namespace pinwheel {

namespace {

// Indexed by the value of ErrorMessage, so the order must follow the enum. Too few entries would
// still compile and leave empty views.
constexpr std::array<std::string_view, 16> messageTexts = {
    "Illegal function call",
    "Overflow",
    "Type mismatch",
    "Out of memory",
    "File not found",
    "Path not found",
    "Permission denied",
    "Path/File access error",
    "File already open",
    "Bad file name or number",
    "Bad file mode",
    "Input past end of file",
    "Disk full",
    "Too many files",
    "Device I/O error",
    "*Break*",
};

std::string_view baseName(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string_view messageText(ErrorMessage message) {
    return messageTexts[static_cast<std::size_t>(message)];
}

FatalError::FatalError(ErrorMessage message, std::string_view operation, Caller caller)
    : message_(message), operation_(operation), caller_(caller) {}

std::string FatalError::placeText() const {
    std::string text = "in ";
    text += operation_;
    text += " at ";
    text += baseName(caller_.file_name());
    text += ':';
    text += std::to_string(caller_.line());
    return text;
}

// The pointer is null-terminated because each view spans a whole string literal; a view of part of
// a string would break this.
const char* FatalError::what() const noexcept {
    return messageText(message_).data();
}

}  // namespace pinwheel
