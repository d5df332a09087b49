#include "app/Editor/Timeline/TimelineStandIns.h"

#include "app/Editor/Common/EditorTheme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>
#include <QWindow>

#include <tuple>
#include <utility>

namespace App {
namespace {

std::size_t clipNumber(const EditorTimelineState::Clip& clip) { return std::size_t(clip.clip.index); }

// What a reader hears after an item's name while its sound is still being read, as the badge shows it.
QString readingNote(bool loading) { return loading ? QStringLiteral(", reading sound") : QString(); }

// The stand-ins of each timeline widget, for the widget's reading, which Qt makes from the widget alone.
QHash<const QObject*, const TimelineStandIns*>& standInsOf() {
    static QHash<const QObject*, const TimelineStandIns*> all;
    return all;
}

// The timeline widget as Qt reads it, then its items. The stand-ins are looked up at each question: the widget's
// reading can outlive them while the widget is taken down.
class TimelineReading : public QAccessibleWidget {
public:
    explicit TimelineReading(QWidget* timeline) : QAccessibleWidget(timeline) {}

    int childCount() const override {
        const TimelineStandIns* items = this->items();
        return QAccessibleWidget::childCount() + (items ? int(items->count()) : 0);
    }

    QAccessibleInterface* child(int index) const override {
        const int controls = QAccessibleWidget::childCount();
        if (index < controls) return QAccessibleWidget::child(index);
        const TimelineStandIns* items = this->items();
        return items && index >= 0 ? items->reading(std::size_t(index - controls)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const TimelineStandIns* items = this->items();
        if (std::optional<std::size_t> position = items ? items->positionOf(child) : std::nullopt)
            return QAccessibleWidget::childCount() + int(*position);
        return QAccessibleWidget::indexOfChild(child);
    }

    // A control over an item is read first, as the pointer meets it.
    QAccessibleInterface* childAt(int x, int y) const override {
        if (QAccessibleInterface* control = QAccessibleWidget::childAt(x, y)) return control;
        const TimelineStandIns* items = this->items();
        std::optional<std::size_t> position = items ? items->positionAt(QPoint(x, y)) : std::nullopt;
        return position ? items->reading(*position) : nullptr;
    }

private:
    const TimelineStandIns* items() const { return standInsOf().value(object()); }
};

QAccessibleInterface* timelineReading(const QString&, QObject* object) {
    return standInsOf().contains(object) ? new TimelineReading(static_cast<QWidget*>(object)) : nullptr;
}

} // namespace

class TimelineStandIns::ItemReading : public QAccessibleInterface {
public:
    ItemReading(TimelineStandIns& owner, std::size_t position)
        : owner_(&owner), position_(position), title_(owner.title(position)), selected_(owner.selected(position)) {}

    // The owner lets go of its objects before it goes; an object a reader still holds then reads as invalid.
    void release() { owner_ = nullptr; }

    // Moves to the item's new place in the timeline's order, and says what changed of its title and selection.
    void follow(std::size_t position) {
        position_ = position;
        QString title = owner_->title(position);
        if (title != title_) {
            title_ = std::move(title);
            QAccessibleEvent renamed(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
        const bool selected = owner_->selected(position);
        if (selected != selected_) {
            selected_ = selected;
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(this, changed);
            QAccessible::updateAccessibility(&event);
        }
    }

    std::size_t position() const { return position_; }
    bool readBy(const TimelineStandIns& owner) const { return owner_ == &owner; }

    bool isValid() const override { return owner_ != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return owner_ ? owner_->owner().window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return owner_ ? QAccessible::queryAccessibleInterface(&owner_->owner()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? title_ : QString(); }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return owner_ ? owner_->place(position_) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::Client; }

    QAccessible::State state() const override {
        QAccessible::State state;
        if (!owner_) {
            state.invalid = true;
            return state;
        }
        const QWidget& timeline = owner_->owner();
        state.invisible = !timeline.isVisible();
        state.offscreen = !rect().intersects(QRect(timeline.mapToGlobal(QPoint(0, 0)), timeline.size()));
        state.selectable = true;
        state.selected = selected_;
        return state;
    }

private:
    TimelineStandIns* owner_;
    std::size_t position_;
    QString title_;
    bool selected_;
};

TimelineStandIns::TimelineStandIns(QWidget& owner, std::function<TimelineLayout()> layout)
    : owner_(owner), layout_(std::move(layout)) {
    static const bool readingInstalled = [] {
        QAccessible::installFactory(timelineReading);
        return true;
    }();
    (void)readingInstalled;
    standInsOf().insert(&owner_, this);
}

TimelineStandIns::~TimelineStandIns() {
    standInsOf().remove(&owner_);
    for (ItemReading* reading : std::as_const(readings_)) {
        reading->release();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
    }
}

const EditorTimelineState& TimelineStandIns::state() const { return layout_().state; }

std::size_t TimelineStandIns::count() const {
    const EditorTimelineState& now = state();
    return now.clips.size() + now.zooms.size() + now.voice.size() + now.music.size();
}

std::optional<TimelineStandIns::Key> TimelineStandIns::locate(std::size_t position) const {
    const EditorTimelineState& now = state();
    for (auto [kind, size] : {std::pair(Kind::clip, now.clips.size()), std::pair(Kind::zoom, now.zooms.size()),
                              std::pair(Kind::voice, now.voice.size()), std::pair(Kind::music, now.music.size())}) {
        if (position < size) return Key{kind, position};
        position -= size;
    }
    return std::nullopt;
}

// A clip is known by its number, which a split or a deletion gives to another place; the other items by their place
// on their row.
std::optional<TimelineStandIns::Key> TimelineStandIns::key(std::size_t position) const {
    std::optional<Key> located = locate(position);
    if (located && located->kind == Kind::clip) located->number = clipNumber(state().clips[located->number]);
    return located;
}

std::optional<std::size_t> TimelineStandIns::positionOf(const Key& key) const {
    const EditorTimelineState& now = state();
    switch (key.kind) {
    case Kind::clip:
        // A clip's number is its place among the clips; a state that numbers them otherwise is searched.
        if (key.number < now.clips.size() && clipNumber(now.clips[key.number]) == key.number) return key.number;
        for (std::size_t i = 0; i < now.clips.size(); ++i)
            if (clipNumber(now.clips[i]) == key.number) return i;
        return std::nullopt;
    case Kind::zoom:
        if (key.number >= now.zooms.size()) return std::nullopt;
        return now.clips.size() + key.number;
    case Kind::voice:
        if (key.number >= now.voice.size()) return std::nullopt;
        return now.clips.size() + now.zooms.size() + key.number;
    case Kind::music:
        if (key.number >= now.music.size()) return std::nullopt;
        return now.clips.size() + now.zooms.size() + now.voice.size() + key.number;
    }
    return std::nullopt;
}

void TimelineStandIns::rebuild() {
    for (auto it = readings_.begin(); it != readings_.end();) {
        ItemReading* reading = it.value();
        if (std::optional<std::size_t> position = positionOf(it.key())) {
            reading->follow(*position);
            ++it;
            continue;
        }
        reading->release();
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(reading));
        it = readings_.erase(it);
    }
}

QAccessibleInterface* TimelineStandIns::reading(std::size_t position) const {
    const std::optional<Key> itemKey = key(position);
    if (!itemKey) return nullptr;
    if (ItemReading* kept = readings_.value(*itemKey)) return kept;
    auto* reading = new ItemReading(const_cast<TimelineStandIns&>(*this), position);
    QAccessible::registerAccessibleInterface(reading);
    readings_.insert(*itemKey, reading);
    ++made_;
    return reading;
}

std::optional<std::size_t> TimelineStandIns::positionOf(const QAccessibleInterface* reading) const {
    const auto* item = dynamic_cast<const ItemReading*>(reading);
    if (!item || !item->readBy(*this)) return std::nullopt;
    return item->position();
}

std::optional<std::size_t> TimelineStandIns::positionAt(QPoint global) const {
    std::optional<std::size_t> found;
    for (std::size_t position = 0, total = count(); position < total; ++position)
        if (place(position).contains(global)) found = position;
    return found;
}

QString TimelineStandIns::title(std::size_t position) const {
    const std::optional<Key> located = locate(position);
    if (!located) return {};
    const EditorTimelineState& now = state();
    const std::size_t i = located->number;
    switch (located->kind) {
    case Kind::clip: {
        const auto& clip = now.clips[i].clip;
        return QString("Clip %1, %2 to %3")
                   .arg(clip.index + 1)
                   .arg(editorTimeLabel(clip.start), editorTimeLabel(clip.end)) +
               readingNote(now.clips[i].loading);
    }
    case Kind::zoom:
        return QString(now.zooms[i].pill.isAuto ? "Auto zoom %1" : "Zoom %1").arg(i + 1);
    case Kind::voice:
        return QString::fromStdString(now.voice[i].clip.name) + readingNote(now.voice[i].loading);
    case Kind::music:
        return QString::fromStdString(now.music[i].clip.name) + readingNote(now.music[i].loading);
    }
    return {};
}

bool TimelineStandIns::selected(std::size_t position) const {
    const std::optional<Key> located = locate(position);
    if (!located) return false;
    const EditorTimelineState& now = state();
    const std::size_t i = located->number;
    switch (located->kind) {
    case Kind::clip:
        return now.clips[i].selected;
    case Kind::zoom:
        return now.zooms[i].selected;
    case Kind::voice:
        return now.voice[i].selected;
    case Kind::music:
        return now.music[i].selected;
    }
    return false;
}

QRect TimelineStandIns::place(std::size_t position) const {
    const std::optional<Key> located = locate(position);
    if (!located) return {};
    const TimelineLayout layout = layout_();
    const EditorTimelineState& now = layout.state;
    const std::size_t i = located->number;
    auto [start, end, row] = [&]() -> std::tuple<double, double, std::optional<QRectF>> {
        switch (located->kind) {
        case Kind::clip:
            return {now.clips[i].clip.start, now.clips[i].clip.end, layout.videoRow()};
        case Kind::zoom:
            return {now.zooms[i].pill.start, now.zooms[i].pill.end, layout.zoomRow()};
        case Kind::voice:
            return {now.voice[i].clip.start, now.voice[i].clip.end, layout.voiceRow()};
        case Kind::music:
            return {now.music[i].clip.start, now.music[i].clip.end, layout.musicRow()};
        }
        return {0, 0, std::nullopt};
    }();
    if (!row) return {};
    const TimelineScale lane = layout.scale();
    const QRect local = QRectF(QPointF(lane.x(start), row->top()), QPointF(lane.x(end), row->bottom()))
                            .intersected(*row)
                            .toAlignedRect();
    return QRect(owner_.mapToGlobal(local.topLeft()), local.size());
}

} // namespace App
