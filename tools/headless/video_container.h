#pragma once

// The video containers the headless runner writes, told by a file's extension.

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <string_view>

namespace pinwheel::runner {

enum class VideoContainer { Mp4, WebM };

// The container a file's name asks for by its extension (.mp4 or .webm, in either case), if it
// is one of them.
inline std::optional<VideoContainer> videoContainerFor(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension(path.substr(dot));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == ".mp4") {
        return VideoContainer::Mp4;
    }
    if (extension == ".webm") {
        return VideoContainer::WebM;
    }
    return std::nullopt;
}

}  // namespace pinwheel::runner
