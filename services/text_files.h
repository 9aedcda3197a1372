#pragma once

// Text record files: channels 1..255, each open for reading or for writing.

namespace pinwheel {

enum class OpenFiles { Keep, Abandon };

class TextChannels {
public:
    // Closes every open channel: written files are kept (Keep) or left as they were before they
    // were opened (Abandon, after a fatal error).
    void closeAll(OpenFiles what);
};

}  // namespace pinwheel
