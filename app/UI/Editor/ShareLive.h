#pragma once

// Where the editor supplies the share flow's steps: the editor window's one share controller, its uploader
// factory, and the hand-over of the reservation an earlier editor window left for the project, so that the
// controller continues it instead of reserving a second link.

#include "Editor/Media/EditorTimelineData.h"
#include "Editor/ProjectStore.h"
#include "PallimorCloud/PendingUploadStore.h"
#include "PallimorShare/ShareState.h"
#include "PallimorShare/ShareUploader.h"

#include <cstdint>
#include <functional>
#include <string>

namespace App::ShareLive {

// A share renders at 720p or 1080p, never at the source size.
Editor::EditorExportQuality shareQuality(Editor::EditorExportQuality quality);
// The edit fingerprint, "|q:", then "p720" or "p1080".
std::string shareFingerprint(const std::string& edit, Editor::EditorExportQuality quality);
// The output duration in whole milliseconds, halves away from zero, at least 1 (also for a duration that is
// not a finite number).
int64_t durationMs(double seconds);

// Builds an uploader for one upload over the stored token, read at every call (an empty token when none is
// stored or the keyring fails), the service address and the pending-upload folder of the current scope. The
// keyring read blocks briefly.
PallimorShare::ShareUploader::MakeUploader uploaderFactory();

// Gives the uploader the project's unfinished upload (the oldest pending record with the project's slug), or
// else the project's finished upload as known from its share record; nothing when neither applies.
void adoptReservation(PallimorShare::ShareUploader& uploader, const Editor::ProjectStore& store,
                      const PallimorCloud::PendingUploadStore& pending, const std::string& projectId,
                      const std::function<PallimorShare::ShareMetadata()>& metadata);

} // namespace App::ShareLive
