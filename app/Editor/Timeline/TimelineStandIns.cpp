#include "app/Editor/Timeline/TimelineStandIns.h"

#include "app/Editor/Common/EditorTheme.h"

#include <QWidget>

#include <algorithm>

namespace App {
namespace {

// A named stand-in for one item, without pointer input: the timeline handles the pointer.
QWidget* timelineItemStandIn(const QString& name, const QString& title, QWidget* parent) {
    auto* item = new QWidget(parent);
    item->setObjectName(name);
    item->setAccessibleName(title);
    item->setAttribute(Qt::WA_TransparentForMouseEvents);
    return item;
}

} // namespace

TimelineStandIns::TimelineStandIns(QWidget& owner) : owner_(owner), items_(new QWidget(&owner)) {
    items_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::vector<std::pair<QString, QString>> TimelineStandIns::titles(const EditorTimelineState& state) {
    std::vector<std::pair<QString, QString>> titles;
    for (const auto& clip : state.clips)
        titles.emplace_back(QString("clip-%1").arg(clip.clip.index),
                            QString("Clip %1, %2 to %3")
                                .arg(clip.clip.index + 1)
                                .arg(editorTimeLabel(clip.clip.start), editorTimeLabel(clip.clip.end)));
    for (std::size_t i = 0; i < state.zooms.size(); ++i)
        titles.emplace_back(QString("zoom-%1").arg(i),
                            QString(state.zooms[i].pill.isAuto ? "Auto zoom %1" : "Zoom %1").arg(i + 1));
    for (std::size_t i = 0; i < state.voice.size(); ++i)
        titles.emplace_back(QString("voice-%1").arg(i), QString::fromStdString(state.voice[i].clip.name));
    for (std::size_t i = 0; i < state.music.size(); ++i)
        titles.emplace_back(QString("music-%1").arg(i), QString::fromStdString(state.music[i].clip.name));
    return titles;
}

void TimelineStandIns::rebuild(const TimelineLayout& layout) {
    // The playhead moves the state many times a second: the stand-ins are made again only when the items are
    // others, and otherwise keep their widgets (and an assistive reader's place among them).
    auto titles = TimelineStandIns::titles(layout.state);
    const bool sameItems = std::equal(titles.begin(), titles.end(), titles_.begin(), titles_.end(),
                                      [](const auto& a, const auto& b) { return a.first == b.first; });
    if (sameItems) {
        for (std::size_t i = 0; i < titles.size(); ++i) {
            if (titles[i].second == titles_[i].second) continue;
            if (auto* item = items_->findChild<QWidget*>(titles[i].first, Qt::FindDirectChildrenOnly))
                item->setAccessibleName(titles[i].second);
        }
    } else {
        for (QWidget* child : items_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
        for (const auto& [name, title] : titles) timelineItemStandIn(name, title, items_);
    }
    titles_ = std::move(titles);
    place(layout);
    if (!sameItems)
        for (QWidget* child : items_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) child->show();
}

void TimelineStandIns::place(const TimelineLayout& layout) {
    const EditorTimelineState& state = layout.state;
    items_->setGeometry(owner_.rect());
    TimelineScale lane = layout.scale();
    auto put = [&](const QString& name, double start, double end, const QRectF& row) {
        if (auto* item = items_->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
            item->setGeometry(QRectF(QPointF(lane.x(start), row.top()), QPointF(lane.x(end), row.bottom()))
                                  .intersected(row)
                                  .toAlignedRect());
    };
    for (const auto& clip : state.clips)
        put(QString("clip-%1").arg(clip.clip.index), clip.clip.start, clip.clip.end, layout.videoRow());
    for (std::size_t i = 0; i < state.zooms.size(); ++i)
        put(QString("zoom-%1").arg(i), state.zooms[i].pill.start, state.zooms[i].pill.end, layout.zoomRow());
    if (auto row = layout.voiceRow())
        for (std::size_t i = 0; i < state.voice.size(); ++i)
            put(QString("voice-%1").arg(i), state.voice[i].clip.start, state.voice[i].clip.end, *row);
    if (auto row = layout.musicRow())
        for (std::size_t i = 0; i < state.music.size(); ++i)
            put(QString("music-%1").arg(i), state.music[i].clip.start, state.music[i].clip.end, *row);
}

} // namespace App
