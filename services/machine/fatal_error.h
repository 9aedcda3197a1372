#pragma once

// The fixed list of messages with which a failing operation stops a program, and the one exception
// type that carries a message and its place to the program's entry point.

#include <exception>
#include <string>
#include <string_view>

namespace pinwheel {

enum class ErrorMessage {
    IllegalFunctionCall,
    Overflow,
    TypeMismatch,
    OutOfMemory,
    FileNotFound,
    PathNotFound,
    PermissionDenied,
    PathFileAccessError,
    FileAlreadyOpen,
    BadFileNameOrNumber,
    BadFileMode,
    InputPastEndOfFile,
    DiskFull,
    TooManyFiles,
    DeviceIoError,
    Break,  // Ctrl+C in the keyboard line entry
};

// The text a message is reported with, such as "Illegal function call".
std::string_view messageText(ErrorMessage message);

// Where an operation was called from; every fallible operation takes its caller's place as a
// defaulted last argument, `Caller caller = Caller::current()`. (The compiler builtins behind it
// are what std::source_location is made of, and both g++ and clang have them.)
class Caller {
  public:
    constexpr Caller() = default;

    static constexpr Caller current(const char* file = __builtin_FILE(),
                                    unsigned line = __builtin_LINE()) {
        return Caller(file, line);
    }

    constexpr const char* file_name() const { return file_; }
    constexpr unsigned line() const { return line_; }

  private:
    constexpr Caller(const char* file, unsigned line) : file_(file), line_(line) {}

    const char* file_ = "";
    unsigned line_ = 0;
};

class FatalError : public std::exception {
  public:
    FatalError(ErrorMessage message, std::string_view operation, Caller caller);

    ErrorMessage message() const { return message_; }
    std::string_view operation() const { return operation_; }
    const Caller& caller() const { return caller_; }

    // The place as the report prints it: "in putBlock at star_flight.cpp:42".
    std::string placeText() const;

    const char* what() const noexcept override;

  private:
    ErrorMessage message_;
    std::string_view operation_;
    Caller caller_;
};

// Thrown to end a program in good order (Esc in a turn, a closed window, the end of its steps).
struct ProgramEnd {
    int exitStatus = 0;
};

}  // namespace pinwheel
