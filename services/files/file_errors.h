#pragma once

// The message a failed system call on a file stops the program with. The same error number means
// different things at different steps: a full disk while creating a file is a directory that
// cannot take another entry, while writing it is a disk that is full.

#include <string_view>

#include "machine/fatal_error.h"

namespace pinwheel {

enum class FileStep { Opening, Creating, Transferring };

// `error` is the host's error number; `path` the file's name as given (a missing file is "File
// not found" only when the directory it should be in exists). Allocates nothing.
ErrorMessage fileErrorMessage(int error, FileStep step, std::string_view path);

}  // namespace pinwheel
