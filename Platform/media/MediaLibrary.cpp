#include "Platform/media/MediaLibrary.h"

#include "Platform/media/Libav.h"

namespace Platform {

void prepareMediaLibrary() { libav::installLogHandler(); }

} // namespace Platform
