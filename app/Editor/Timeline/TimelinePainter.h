#pragma once

// Draws the editor's timeline: the ruler, the rows with their tags, the video clips (thumbnails, speed badges, a
// trim or a move in progress), the zoom regions, the voice and music clips with their waveforms, what is being
// added or recorded, the playhead and, while zoomed in, the scroll bar. A pure function of the state and layout it
// is given and of the pointer's and a dragged file's state; it keeps nothing between paints.

#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Timeline/EditorTimelineState.h"
#include "app/Editor/Timeline/TimelineDrop.h"
#include "app/Editor/Timeline/TimelineGesture.h"
#include "app/Editor/Timeline/TimelineLayout.h"
#include "app/Editor/Timeline/TimelinePointer.h"

#include <QRectF>

#include <optional>
#include <vector>

class QPainter;

namespace App {

class TimelinePainter {
public:
    // Only what reaches `exposed` (the part of the widget a paint event renews; all of it by default) is drawn of the
    // rows' items: a playhead's step renews a strip, and costs what the strip shows.
    TimelinePainter(const TimelineLayout& layout, const TimelinePointer& pointer, const TimelineDrop& drop,
                    const PMPalette& palette, const EditorPalette& editorPalette,
                    std::optional<QRectF> exposed = std::nullopt)
        : layout_(layout), state_(layout.state), pointer_(pointer), drop_(drop), palette_(palette), ed_(editorPalette),
          exposed_(exposed) {}

    void paint(QPainter& painter) const;

private:
    void paintRuler(QPainter& painter) const;
    void paintLanes(QPainter& painter) const;
    void paintClips(QPainter& painter) const;
    void paintClip(QPainter& painter, const EditorTimelineState::Clip& clip) const;
    void paintClipBody(QPainter& painter, const EditorTimelineState::Clip& clip, const QRectF& box) const;
    void paintClipOutline(QPainter& painter, const EditorTimelineState::Clip& clip, const QRectF& box) const;
    void paintLanding(QPainter& painter, const TimelineGesture::ClipMove& carried) const;
    // The stand-in for what is being added, after `end` on `row`.
    void paintAdding(QPainter& painter, const std::string& name, double end, const QRectF& row,
                     const QColor& border) const;
    void paintZooms(QPainter& painter) const;
    void paintAudioRow(QPainter& painter, const std::vector<EditorTimelineState::Audio>& clips, QRectF row,
                       bool isMusic) const;
    void paintAudioClip(QPainter& painter, const EditorTimelineState::Audio& audio, QRectF row, bool isMusic) const;
    void paintLiveTake(QPainter& painter, QRectF row) const;
    void paintPlayhead(QPainter& painter) const;
    void paintScrollBar(QPainter& painter) const;

    const TimelineLayout& layout_;
    const EditorTimelineState& state_;
    const TimelinePointer& pointer_;
    const TimelineDrop& drop_;
    const PMPalette& palette_;
    const EditorPalette& ed_;
    std::optional<QRectF> exposed_;
};

} // namespace App
