#include "Platform/media/libav/MediaLibrary.h"

#include "Platform/media/libav/Libav.h"

namespace Platform {

void prepareMediaLibrary() { libav::installLogHandler(); }

} // namespace Platform
