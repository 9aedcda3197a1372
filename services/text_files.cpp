/*
 * Closing the channels has an empty body, whichever OpenFiles value arrives.
 */
#include "text_files.h"

namespace pinwheel {

void TextChannels::closeAll(OpenFiles) {}

}  // namespace pinwheel
