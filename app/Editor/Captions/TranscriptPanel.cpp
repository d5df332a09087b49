#include "app/Editor/Captions/TranscriptPanel.h"

#include "app/Common/AppLog.h"
#include "app/Common/PanelScrollArea.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Captions/TranscriptBatches.h"
#include "app/Editor/Captions/TranscriptItemView.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Common/PointerCursor.h"
#include "app/Editor/Model/EditorTranscriptModel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace App {

using Editor::TranscriptItem;

TranscriptPanel::TranscriptPanel(TranscriptPanelState state, TranscriptPanelActions actions, bool scrolls,
                                 const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), scrolls_(scrolls), palette_(palette) {
    setObjectName(QStringLiteral("TranscriptPanel"));
    buildFrame();
    batches_ = new TranscriptBatches(
        *transcriptView_, state_.paragraphs, palette_,
        {.makeItem = [this](const TranscriptItem& item, QWidget* flow) { return itemView(item, flow); },
         .made = [this](std::size_t from) { madeItems(from); }},
        this);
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
    auto [text, look] = TranscriptItemView::content(item, false);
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
            if (!batches_->isBuilding()) keptScroll_.reset();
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
    // The word editor loses its focus as it goes, and its session decides whether that commits.
    batches_->clear();
    itemViews_.clear();
    editor_ = nullptr;
    frames_.clear();
    // A rebuild during another keeps the place the first one kept.
    if (scroll_ && !keptScroll_) keptScroll_ = scroll_->verticalScrollBar()->value();
    std::size_t total = state_.itemsLeftOut;
    for (const auto& paragraph : state_.paragraphs) total += paragraph.items.size();
    const std::size_t leftOut = total > builtItems ? total - builtItems : 0;
    // Once for each transcript that leaves items out, not at every selection of the same one.
    if (leftOut > 0 && leftOut != itemsLeftOut_)
        qCWarning(appEditorLog, "the transcript has %zu items: the panel shows the first %zu, the rest left out",
                  builtItems + leftOut, builtItems);
    itemsLeftOut_ = leftOut;
    batches_->start(state_.emptyText());
}

bool TranscriptPanel::isBuilding() const { return batches_->isBuilding(); }

std::size_t TranscriptPanel::builtCount() const { return batches_->items().size(); }

void TranscriptPanel::madeItems(std::size_t from) {
    showValues(from);
    // The word being fixed takes the focus once its field is made.
    const auto& items = batches_->items();
    if (editor_ && std::find(items.begin() + std::ptrdiff_t(from), items.end(), editor_) != items.end())
        editor_->setFocus();
}

void TranscriptPanel::showValues(std::size_t from) {
    std::vector<std::string> selected;
    if (state_.selection) {
        auto [first, last] = *state_.selection;
        for (int i = std::max(0, first); i <= last && i < static_cast<int>(state_.items.size()); ++i)
            selected.push_back(state_.items[static_cast<size_t>(i)].id());
        std::sort(selected.begin(), selected.end());
    }
    size_t index = 0;
    const auto& shownItems = batches_->items();
    const auto& paragraphLabels = batches_->labels();
    for (size_t p = 0; p < state_.paragraphs.size() && p < paragraphLabels.size(); ++p) {
        const auto& paragraph = state_.paragraphs[p];
        if (index + paragraph.items.size() < from) {
            index += paragraph.items.size();
            continue;
        }
        if (QLabel* label = paragraphLabels[p]) label->setText(paragraph.label.toUpper());
        for (const auto& item : paragraph.items) {
            if (index >= shownItems.size()) return;
            auto* view = index >= from ? dynamic_cast<TranscriptItemView*>(shownItems[index]) : nullptr;
            if (view) {
                bool isSelected = !selected.empty() && std::binary_search(selected.begin(), selected.end(), item.id());
                auto [text, look] = TranscriptItemView::content(item, isSelected);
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
