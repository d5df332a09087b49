#include "app/Editor/Timeline/TimelineDrop.h"

#include "Platform/foundation/ElidedName.h"
#include "Platform/foundation/NameFromWords.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMimeDatabase>
#include <QString>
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

// What was dropped that no file can be called, as the address spells it, "%00" and all: from the folder or file whose
// name holds the NUL to the end, since a file's good name in a folder of no name is no file either; the file's name
// when it is the whole path that is too long.
std::string unnamedFileRefusal(const QUrl& address) {
    const QString path = address.path(QUrl::PrettyDecoded);
    const qsizetype nul = path.indexOf(QStringLiteral("%00"));
    const QString shown = nul < 0 ? address.fileName(QUrl::PrettyDecoded) : path.mid(path.lastIndexOf(u'/', nul) + 1);
    return Platform::quotedElidedName(shown.toStdString()) +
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
