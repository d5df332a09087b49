#include "app/Editor/Captions/TranscriptPanel.h"

#include "app/Common/AppLog.h"
#include "app/Common/PMFont.h"
#include "app/Common/PanelScrollArea.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Captions/TranscriptFlowLayout.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Common/PointerCursor.h"
#include "app/Editor/Model/EditorTranscriptModel.h"

#include <QFontMetricsF>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace App {

using Editor::TranscriptItem;

namespace {

constexpr double wordSpacing = 2;
constexpr double wordLineSpacing = 6;

enum class ItemLook { word, selectedWord, pause, selectedPause, removed, pending };

// One item of the flow, painted: a word, a pause's length, a removed run struck through, a placeholder.
class TranscriptItemView : public QWidget {
public:
    TranscriptItemView(QString text, ItemLook look, const PMPalette& palette, QWidget* parent)
        : QWidget(parent), text_(std::move(text)), look_(look), palette_(palette) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        takeContent();
    }
    void setContent(QString text, ItemLook look) {
        if (text == text_ && look == look_) return;
        text_ = std::move(text);
        look_ = look;
        takeContent();
        updateGeometry();
        update();
    }
    // Measured once for each content: every layout pass asks each of tens of thousands of views.
    QSize sizeHint() const override { return hint_; }

protected:
    // A view asks to be painted when it is shown; a paragraph of thousands shown at once would list each apart, and
    // every repaint then crosses all of its siblings once for each of them. Its paragraph's one request paints them
    // all.
    bool event(QEvent* event) override {
        if (event->type() != QEvent::UpdateLater || !parentWidget()) return QWidget::event(event);
        parentWidget()->update();
        return true;
    }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Qt::transparent;
        QColor color = palette_.text;
        switch (look_) {
        case ItemLook::word:
            break;
        case ItemLook::selectedWord:
            fill = palette_.weak;
            color = palette_.accentText;
            break;
        case ItemLook::pause:
            fill = palette_.s2;
            color = palette_.text3;
            break;
        case ItemLook::selectedPause:
            fill = palette_.weak;
            color = palette_.accentText;
            break;
        case ItemLook::removed:
        case ItemLook::pending:
            color = palette_.text3;
            break;
        }
        PopoverStyle::roundedRect(painter, rect(), 4, fill);
        painter.setFont(font_);
        painter.setPen(color);
        painter.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    static constexpr double paddingX = 3;
    static constexpr double paddingY = 1;
    void takeContent() {
        setAccessibleName(text_);
        font_ = look_ == ItemLook::pause || look_ == ItemLook::selectedPause ? PMFont::make(11, QFont::Normal, true)
                                                                             : EditorType::field();
        if (look_ == ItemLook::pending) font_.setItalic(true);
        if (look_ == ItemLook::removed) font_.setStrikeOut(true);
        hint_ = measured();
    }
    // Measuring shapes the text, which is most of what making a view costs, and a transcript says the same few
    // hundred words again and again: sizes are kept by look and text, the font of each look being fixed.
    QSize measured() const {
        static constexpr qsizetype keptTexts = 20'000;
        static QHash<std::pair<int, QString>, QSize> kept;
        const std::pair key(static_cast<int>(look_), text_);
        if (auto found = kept.constFind(key); found != kept.cend()) return *found;
        if (kept.size() >= keptTexts) kept.clear();
        QFontMetricsF metrics(font_);
        const QSize size = {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_) + 2 * paddingX)),
                            static_cast<int>(std::ceil(QFontMetricsF(EditorType::field()).height() + 2 * paddingY))};
        return kept.insert(key, size).value();
    }

    QString text_;
    ItemLook look_;
    QFont font_;
    QSize hint_;
    const PMPalette& palette_;
};

QString pauseText(const TranscriptItem::Pause& pause) {
    return QString::asprintf("%.1fs", std::max(0.0, pause.end - pause.start));
}

QString joined(const std::vector<std::string>& texts) {
    QStringList parts;
    for (const auto& text : texts) parts << QString::fromStdString(text);
    return parts.join(QLatin1Char(' '));
}

// What an item's view shows: its text and look.
std::pair<QString, ItemLook> itemContent(const TranscriptItem& item, bool selected) {
    if (const auto* word = std::get_if<Editor::TranscriptWordItem>(&item.value))
        return {QString::fromStdString(word->text), selected ? ItemLook::selectedWord : ItemLook::word};
    if (const auto* pause = std::get_if<TranscriptItem::Pause>(&item.value))
        return {pauseText(*pause), selected ? ItemLook::selectedPause : ItemLook::pause};
    if (const auto* removed = std::get_if<Editor::TranscriptRemovedItem>(&item.value))
        return {joined(removed->texts), ItemLook::removed};
    return {QStringLiteral("Transcribing\u2026"), ItemLook::pending};
}

// Whether both hold paragraphs of the same ids, each with or without a label, holding items of the same ids in order.
// The counts are compared first: an item's id is text made anew at each call, and a long transcript has a million.
bool sameTranscriptShape(const TranscriptPanelState& a, const TranscriptPanelState& b) {
    auto sameParagraph = [](const TranscriptPanelState::Paragraph& x, const TranscriptPanelState::Paragraph& y) {
        return x.id == y.id && x.label.isEmpty() == y.label.isEmpty() && x.items.size() == y.items.size();
    };
    if (!std::equal(a.paragraphs.begin(), a.paragraphs.end(), b.paragraphs.begin(), b.paragraphs.end(), sameParagraph))
        return false;
    for (std::size_t p = 0; p < a.paragraphs.size(); ++p) {
        const auto& items = a.paragraphs[p].items;
        const auto& others = b.paragraphs[p].items;
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].id() != others[i].id()) return false;
    }
    return true;
}

double paragraphStart(const Editor::TranscriptParagraph& paragraph) {
    if (paragraph.clipStart) return *paragraph.clipStart;
    for (const auto& item : paragraph.items) {
        if (auto span = item.span()) return span->lower;
        if (const auto* pending = std::get_if<TranscriptItem::Pending>(&item.value)) return pending->start;
    }
    return 0;
}

} // namespace

QString TranscriptPanelState::clipLabel(const std::vector<Editor::EditorClip>& clips, double time,
                                        const std::string& fallbackName) {
    const Editor::EditorClip* found = nullptr;
    for (const auto& clip : clips) {
        if (clip.start <= time + 0.01) found = &clip;
    }
    if (!found) return {};
    return QStringLiteral("Clip ") + QString::number(found->index + 1) + QStringLiteral(" \u00B7 ") +
           QString::fromStdString(found->sourceName.value_or(fallbackName));
}

TranscriptPanelState TranscriptPanelState::make(const EditorTranscriptModel& model) {
    TranscriptPanelState state;
    std::vector<Editor::EditorClip> clips;
    if (const auto* coordinator = model.coordinator()) clips = coordinator->clips().clips();
    // Only the items the panel shows are copied: a long transcript played by many clips has a million, and each
    // state is made on the window's thread.
    std::size_t room = TranscriptPanel::builtItems;
    for (const auto& paragraph : model.paragraphs()) {
        for (const auto& item : paragraph.items)
            state.transcribing = state.transcribing || std::holds_alternative<TranscriptItem::Pending>(item.value);
        const std::size_t taken = std::min(room, paragraph.items.size());
        state.itemsLeftOut += paragraph.items.size() - taken;
        if (room == 0) continue;
        room -= taken;
        Paragraph shown{paragraph.id, {}, {paragraph.items.begin(), paragraph.items.begin() + std::ptrdiff_t(taken)}};
        if (paragraph.clipStart) shown.label = clipLabel(clips, paragraphStart(paragraph), model.sourceName());
        for (const auto& item : shown.items) {
            if (item.span()) state.items.push_back(item);
        }
        state.paragraphs.push_back(std::move(shown));
    }
    state.selection = model.selection();
    for (const auto& name : model.muted()) state.muted.push_back(QString::fromStdString(name));
    return state;
}

bool TranscriptPanelState::sameShape(const TranscriptPanelState& other) const {
    return sameTranscriptShape(*this, other);
}

TranscriptPanel::TranscriptPanel(TranscriptPanelState state, TranscriptPanelActions actions, bool scrolls,
                                 const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), scrolls_(scrolls), palette_(palette) {
    setObjectName(QStringLiteral("TranscriptPanel"));
    buildFrame();
    rebuild();
}

void TranscriptPanel::setState(TranscriptPanelState state) {
    if (state == state_) return;
    bool sameShape = state.sameShape(state_);
    state_ = std::move(state);
    // A word that is gone (cut, or fixed by someone else) can no longer be edited.
    if (editing_) {
        bool stillThere = false;
        for (const auto& item : state_.items) {
            const auto* word = std::get_if<Editor::TranscriptWordItem>(&item.value);
            stillThere = stillThere || (word && *word == *editing_);
        }
        if (!stillThere) {
            editing_.reset();
            sameShape = false;
        }
    }
    showMuted();
    if (sameShape) {
        showValues();
    } else {
        rebuild();
    }
}

QWidget* TranscriptPanel::itemView(const TranscriptItem& item, QWidget* parent) {
    const std::string id = item.id();
    if (const auto* word = std::get_if<Editor::TranscriptWordItem>(&item.value);
        word && editing_ && *editing_ == *word) {
        editor_ = new QLineEdit(draft_, parent);
        editor_->setObjectName(QStringLiteral("word editor"));
        editor_->setFont(EditorType::field());
        editor_->setMinimumWidth(60);
        editor_->installEventFilter(this);
        connect(editor_, &QLineEdit::textEdited, this, [this](const QString& text) { draft_ = text; });
        // Queued: the rebuild that ends editing deletes the field, which must not happen inside its own signal.
        connect(
            editor_, &QLineEdit::returnPressed, this,
            [this, session = editSession_] {
                if (session == editSession_) commitDraft();
            },
            Qt::QueuedConnection);
        return editor_;
    }
    // Looks are set by `showValues` once every view is made.
    auto [text, look] = itemContent(item, false);
    auto* view = new TranscriptItemView(text, look, palette_, parent);
    view->setObjectName(QString::fromStdString(id));
    if (item.span()) {
        itemViews_.emplace_back(id, view);
        // Words and pauses take their clicks through the transcript view, which hit-tests them.
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
    } else if (std::holds_alternative<Editor::TranscriptRemovedItem>(item.value)) {
        view->setAccessibleDescription(QStringLiteral("Removed: click to restore"));
        pointerCursor(view);
        view->setProperty("removedItemId", QString::fromStdString(id));
        view->installEventFilter(this);
    }
    return view;
}

void TranscriptPanel::openParagraph(const TranscriptPanelState::Paragraph& paragraph) {
    auto* view = new QWidget(transcriptView_);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* label = nullptr;
    if (!paragraph.label.isEmpty()) {
        label = PopoverStyle::label(paragraph.label.toUpper(), EditorType::laneTag(), palette_.text3, view);
        column->addWidget(label);
    }
    paragraphLabels_.push_back(label);
    auto* words = new QWidget(view);
    new TranscriptFlowLayout({.spacing = wordSpacing, .lineSpacing = wordLineSpacing}, words);
    column->addWidget(words);
    // Before the stretch that closes the column.
    auto* paragraphs = static_cast<QVBoxLayout*>(transcriptView_->layout());
    paragraphs->insertWidget(paragraphs->count() - 1, view);
    view->show();
    building_->flow = words;
}

void TranscriptPanel::buildFrame() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(PopoverStyle::label(QStringLiteral("Transcript"), EditorType::panelTitle(), palette_.text, this));
    // Hidden while nothing is muted, so that it takes no room and no spacing.
    mutedBox_ = new QWidget(this);
    auto* muted = new QVBoxLayout(mutedBox_);
    muted->setContentsMargins(0, 0, 0, 0);
    muted->setSpacing(12);
    column->addWidget(mutedBox_);
    showMuted();
    transcriptView_ = new QWidget;
    transcriptView_->setObjectName(QStringLiteral("transcript"));
    transcriptView_->installEventFilter(this);
    auto* paragraphs = new QVBoxLayout(transcriptView_);
    paragraphs->setContentsMargins(0, 0, 0, 0);
    paragraphs->setSpacing(16);
    if (scrolls_) {
        scroll_ = makePanelScrollArea(transcriptView_, QStringLiteral("transcriptScroll"), this);
        column->addWidget(scroll_, 1);
        // The transcript grows batch by batch, each layout clamping the position to the height made so far: the place
        // kept goes back once there is room for it, until the last batch is laid out or the user scrolls.
        QScrollBar* bar = scroll_->verticalScrollBar();
        connect(bar, &QAbstractSlider::rangeChanged, this, [this, bar] {
            if (!keptScroll_) return;
            bar->setValue(*keptScroll_);
            if (!building_) keptScroll_.reset();
        });
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { keptScroll_.reset(); });
    } else {
        transcriptView_->setParent(this);
        column->addWidget(transcriptView_, 1);
    }
}

void TranscriptPanel::showMuted() {
    QList<QLabel*> labels = mutedBox_->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    if (labels.size() != static_cast<qsizetype>(state_.muted.size())) {
        qDeleteAll(labels);
        labels.clear();
        for (size_t i = 0; i < state_.muted.size(); ++i) {
            labels << PopoverStyle::label(QString(), EditorType::meta(), palette_.text3, mutedBox_);
            mutedBox_->layout()->addWidget(labels.back());
        }
    }
    for (size_t i = 0; i < state_.muted.size(); ++i)
        labels[static_cast<qsizetype>(i)]->setText(state_.muted[i] + QStringLiteral(" is muted"));
    mutedBox_->setVisible(!state_.muted.empty());
}

void TranscriptPanel::rebuild() {
    QLayout* paragraphs = transcriptView_->layout();
    // From the end: taking the first item moves every other one, which a long transcript makes quadratic.
    while (QLayoutItem* old = paragraphs->takeAt(paragraphs->count() - 1)) {
        delete old->widget();
        delete old;
    }
    itemViews_.clear();
    shownItems_.clear();
    paragraphLabels_.clear();
    editor_ = nullptr;
    frames_.clear();
    ++buildRun_;
    building_ = Building{};
    // A rebuild during another keeps the place the first one kept.
    if (scroll_ && !keptScroll_) keptScroll_ = scroll_->verticalScrollBar()->value();
    if (state_.paragraphs.empty()) {
        paragraphs->addWidget(PopoverStyle::label(QStringLiteral("No words to show yet."), EditorType::field(),
                                                  palette_.text3, transcriptView_));
    }
    static_cast<QVBoxLayout*>(paragraphs)->addStretch(1);
    for (auto* shown : transcriptView_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) shown->show();
    std::size_t total = state_.itemsLeftOut;
    for (const auto& paragraph : state_.paragraphs) total += paragraph.items.size();
    const std::size_t leftOut = total > builtItems ? total - builtItems : 0;
    // Once for each transcript that leaves items out, not at every selection of the same one.
    if (leftOut > 0 && leftOut != itemsLeftOut_)
        qCWarning(appEditorLog, "the transcript has %zu items: the panel shows the first %zu, the rest left out",
                  builtItems + leftOut, builtItems);
    itemsLeftOut_ = leftOut;
    buildBatch();
}

void TranscriptPanel::buildBatch() {
    const std::size_t from = shownItems_.size();
    std::size_t made = 0;
    QLineEdit* const editorBefore = editor_;
    std::vector<QLayout*> paused;
    auto& at = *building_;
    while (at.paragraph < state_.paragraphs.size() && shownItems_.size() < builtItems && made < batchItems) {
        const auto& paragraph = state_.paragraphs[at.paragraph];
        if (at.item == 0 && at.flow == nullptr) openParagraph(paragraph);
        if (at.item == paragraph.items.size()) {
            ++at.paragraph;
            at.item = 0;
            at.flow = nullptr;
            continue;
        }
        // Showing a widget in a shown window lays out every shown layout above it at once, which for a flow of
        // thousands makes a batch quadratic: the flows are laid out once, after the batch.
        if (QLayout* flow = at.flow->layout(); flow->isEnabled()) {
            flow->setEnabled(false);
            paused.push_back(flow);
        }
        QWidget* shown = itemView(paragraph.items[at.item++], at.flow);
        shownItems_.push_back(shown);
        static_cast<TranscriptFlowLayout*>(at.flow->layout())->appendWidget(shown);
        shown->show();
        ++made;
    }
    // Laid out now, as a shown widget is: what is drawn next holds the batch in place.
    for (QLayout* flow : paused) {
        flow->setEnabled(true);
        flow->invalidate();
        flow->parentWidget()->updateGeometry();
    }
    for (QWidget* widget = paused.empty() ? nullptr : paused.back()->parentWidget(); widget;
         widget = widget->isWindow() ? nullptr : widget->parentWidget()) {
        if (widget->layout()) widget->layout()->activate();
    }
    showValues(from);
    if (editor_ && editor_ != editorBefore) editor_->setFocus();
    if (at.paragraph >= state_.paragraphs.size() || shownItems_.size() >= builtItems) {
        finishBuilding();
        return;
    }
    QTimer::singleShot(0, this, [this, run = buildRun_] {
        if (run == buildRun_ && building_) buildBatch();
    });
}

void TranscriptPanel::finishBuilding() { building_.reset(); }

void TranscriptPanel::showValues(std::size_t from) {
    std::vector<std::string> selected;
    if (state_.selection) {
        auto [first, last] = *state_.selection;
        for (int i = std::max(0, first); i <= last && i < static_cast<int>(state_.items.size()); ++i)
            selected.push_back(state_.items[static_cast<size_t>(i)].id());
        std::sort(selected.begin(), selected.end());
    }
    size_t index = 0;
    for (size_t p = 0; p < state_.paragraphs.size() && p < paragraphLabels_.size(); ++p) {
        const auto& paragraph = state_.paragraphs[p];
        if (index + paragraph.items.size() < from) {
            index += paragraph.items.size();
            continue;
        }
        if (QLabel* label = paragraphLabels_[p]) label->setText(paragraph.label.toUpper());
        for (const auto& item : paragraph.items) {
            if (index >= shownItems_.size()) return;
            auto* view = index >= from ? dynamic_cast<TranscriptItemView*>(shownItems_[index]) : nullptr;
            if (view) {
                bool isSelected = !selected.empty() && std::binary_search(selected.begin(), selected.end(), item.id());
                auto [text, look] = itemContent(item, isSelected);
                view->setContent(std::move(text), look);
            }
            ++index;
        }
    }
}

void TranscriptPanel::reportFrames() {
    frames_.clear();
    for (const auto& [id, view] : itemViews_) {
        QPoint origin = view->mapTo(transcriptView_, QPoint(0, 0));
        mergeTranscriptFrames(frames_, {{id, QRectF(origin, QSizeF(view->size()))}});
    }
}

std::optional<TranscriptItem> TranscriptPanel::item(const TranscriptFrames& frames,
                                                    const std::vector<TranscriptItem>& items, QPointF point) {
    auto id = nearestTranscriptFrame(frames, point);
    if (!id) return std::nullopt;
    for (const auto& candidate : items) {
        if (candidate.id() == *id) return candidate;
    }
    return std::nullopt;
}

std::optional<TranscriptItem> TranscriptPanel::item(QPointF point) const {
    const_cast<TranscriptPanel*>(this)->reportFrames();
    return item(frames_, state_.items, point);
}

void TranscriptPanel::beginEditing(const Editor::TranscriptWordItem& word) {
    ++editSession_;
    editing_ = word;
    draft_ = QString::fromStdString(word.text);
    rebuild();
}

void TranscriptPanel::commitDraft() {
    if (!editing_) return;
    auto word = *editing_;
    std::string text = draft_.trimmed().toStdString();
    ++editSession_;
    editing_.reset();
    draft_.clear();
    if (!text.empty() && text != word.text && actions_.fixWord) actions_.fixWord(word, text);
    rebuild();
}

void TranscriptPanel::cancelEditing() {
    if (!editing_) return;
    ++editSession_;
    editing_.reset();
    draft_.clear();
    rebuild();
}

bool TranscriptPanel::handlePress(QPointF point, Qt::KeyboardModifiers modifiers) {
    auto hit = item(point);
    dragStart_ = hit;
    dragLast_ = hit ? std::optional(hit->id()) : std::nullopt;
    if (hit && actions_.click) actions_.click(*hit, modifiers.testFlag(Qt::ShiftModifier));
    return hit.has_value();
}

void TranscriptPanel::handleDrag(QPointF point) {
    if (!dragStart_) return;
    auto hit = item(point);
    if (!hit || hit->id() == dragLast_) return;
    dragLast_ = hit->id();
    if (actions_.drag) actions_.drag(*dragStart_, *hit);
}

void TranscriptPanel::handleDoubleClick(QPointF point) {
    auto hit = item(point);
    if (!hit) return;
    if (const auto* word = std::get_if<Editor::TranscriptWordItem>(&hit->value)) beginEditing(*word);
}

bool TranscriptPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        QMetaObject::invokeMethod(
            this,
            [this, session = editSession_] {
                if (session == editSession_) cancelEditing();
            },
            Qt::QueuedConnection);
        return true;
    }
    if (watched == editor_ && event->type() == QEvent::FocusOut) {
        // Leaving the field keeps what was typed, as Return does, once the focus has settled; a field deleted by a
        // rebuild also loses its focus, so only the session that is still open then commits.
        QMetaObject::invokeMethod(
            this,
            [this, session = editSession_] {
                if (session == editSession_) commitDraft();
            },
            Qt::QueuedConnection);
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget != transcriptView_ && event->type() == QEvent::MouseButtonRelease) {
        QString id = widget->property("removedItemId").toString();
        for (const auto& paragraph : state_.paragraphs) {
            for (const auto& candidate : paragraph.items) {
                const auto* removed = std::get_if<Editor::TranscriptRemovedItem>(&candidate.value);
                if (removed && candidate.id() == id.toStdString() && actions_.restore) actions_.restore(*removed);
            }
        }
        return true;
    }
    if (watched != transcriptView_) return QWidget::eventFilter(watched, event);
    // Every other kind of event reaches the filter too: only a mouse event may be read as one.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) return handlePress(mouse->position(), mouse->modifiers());
        break;
    case QEvent::MouseMove:
        if (mouse->buttons() & Qt::LeftButton) handleDrag(mouse->position());
        break;
    case QEvent::MouseButtonRelease:
        dragStart_.reset();
        dragLast_.reset();
        break;
    case QEvent::MouseButtonDblClick:
        handleDoubleClick(mouse->position());
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace App
