#pragma once

// Plain view states of the editor's timeline and inspector for the view tests and the pictures: a six-second
// recording cut into clips, zoom regions, a voice clip and a song, with made-up thumbnails and sound levels.

#include "app/Editor/Inspector/EditorInspectorState.h"
#include "app/Editor/Model/EditorValueTypes.h"
#include "app/Editor/Timeline/EditorTimelineState.h"

#include <QPointF>

class QWidget;

namespace EditorViewFixtures {

// One clip of the whole recording, nothing selected, the playhead at 0.
App::EditorTimelineState readyTimeline();
// Three clips (the second selected, the third at 1.5×), two zoom regions, zoomed in 4×, the playhead at 3 s.
App::EditorTimelineState editedTimeline();
// Two clips, the first muted, a voice clip and a song with waveforms, a song being added.
App::EditorTimelineState soundTimeline();

// The inspector on `tab` with every tab's values set as a project in the middle of its editing would have them.
App::EditorInspectorState inspector(App::EditorInspectorTab tab);

// An export in `kind`, with what that kind shows: the progress of a rendering, the file and quality of a finished
// one, the message of a failed one.
App::EditorExportPhase exportPhase(App::EditorExportPhase::Kind kind, double progress = 0,
                                   std::filesystem::path url = {},
                                   Editor::EditorExportQuality quality = Editor::EditorExportQuality::source,
                                   std::string message = {});

// Sends a left-button press, moves and (when `release`) the release to `widget`, in its own coordinates.
void drag(QWidget& widget, QPointF from, const std::vector<QPointF>& path, bool release);

} // namespace EditorViewFixtures
