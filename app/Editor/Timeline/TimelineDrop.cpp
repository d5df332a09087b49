#include "app/Editor/Timeline/TimelineDrop.h"

#include "Platform/foundation/ElidedName.h"
#include "Platform/foundation/NameFromWords.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>

namespace App {
namespace {

// By the file's name only: the dropped file is not opened here; the import reads and checks it.
enum class DroppedKind { video, audio, other };
DroppedKind droppedFileKind(const std::filesystem::path& file) {
    QMimeType type =
        QMimeDatabase().mimeTypeForFile(QString::fromStdString(file.string()), QMimeDatabase::MatchExtension);
    if (type.name().startsWith("video/")) return DroppedKind::video;
    if (type.name().startsWith("audio/")) return DroppedKind::audio;
    for (const QString& parent : type.allAncestors()) {
        if (parent.startsWith("video/")) return DroppedKind::video;
        if (parent.startsWith("audio/")) return DroppedKind::audio;
    }
    return DroppedKind::other;
}

// The name shown as the address spells it, "%00" and all.
std::string unnamedFileRefusal(const QUrl& address) {
    return Platform::quotedElidedName(address.fileName(QUrl::PrettyDecoded).toStdString()) +
           " isn't a name a file can have, so it can't be added to the timeline.";
}

} // namespace

std::optional<std::filesystem::path> TimelineDrop::droppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1 || !mime->urls().front().isLocalFile())
        return std::nullopt;
    return std::filesystem::path(mime->urls().front().toLocalFile().toStdString());
}

bool TimelineDrop::enter(const EditorTimelineState& state, QDragEnterEvent& event) {
    if (!state.acceptsDrops || !state.ready || !droppedFile(event.mimeData())) return false;
    event.acceptProposedAction();
    dragging_ = true;
    return true;
}

bool TimelineDrop::move(const TimelineLayout& layout, QDragMoveEvent& event) {
    QPointF point = event.position();
    using Row = EditorTimelineActions::DropRow;
    auto music = layout.musicRow();
    auto voice = layout.voiceRow();
    row_ = music && point.y() >= music->top()   ? Row::music
           : voice && point.y() >= voice->top() ? Row::voice
                                                : Row::video;
    event.acceptProposedAction();
    return true;
}

void TimelineDrop::leave() {
    dragging_ = false;
    row_.reset();
}

void TimelineDrop::drop(const TimelineLayout& layout, QDropEvent& event) {
    using Row = EditorTimelineActions::DropRow;
    dragging_ = false;
    auto row = row_.value_or(Row::video);
    row_.reset();
    auto file = droppedFile(event.mimeData());
    if (!file) return;
    event.acceptProposedAction();
    // A "%00" in the address would end the path where the system reads it: the import would take another file than
    // the one dropped.
    if (Platform::NameFromWords::namesNoFile(file->native()))
        return callIfSet(actions_.refuseDrop, unnamedFileRefusal(event.mimeData()->urls().front()));
    double time = std::clamp(layout.scale().time(event.position().x()), 0.0, layout.state.length);
    switch (droppedFileKind(*file)) {
    case DroppedKind::video:
        return callIfSet(actions_.dropFile, *file, Row::video, time);
    case DroppedKind::audio:
        return callIfSet(actions_.dropFile, *file, row == Row::music ? Row::music : Row::voice, time);
    case DroppedKind::other:
        return callIfSet(actions_.refuseDrop,
                         Platform::quotedElidedName(file->filename().string()) +
                             " isn't an audio or video file, so it can't be added to the timeline.");
    }
}

} // namespace App
