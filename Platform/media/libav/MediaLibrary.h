#pragma once

namespace Platform {

// Prepares the media library once per process: its own diagnostics never reach stderr, because the system logs only
// the lines it names and reports media failures as typed errors instead. Every owner of a media library handle
// calls it before its first use; safe from any thread.
void prepareMediaLibrary();

} // namespace Platform
