#include "app/Editor/Captions/TranscriptBatches.h"

#include "app/Common/PopoverStyle.h"
#include "app/Editor/Captions/TranscriptFlowLayout.h"
#include "app/Editor/Common/EditorTheme.h"

#include <QLabel>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace App {

namespace {

constexpr double wordSpacing = 2;
constexpr double wordLineSpacing = 6;

} // namespace

TranscriptBatches::TranscriptBatches(QWidget& transcriptView,
                                     const std::vector<TranscriptPanelState::Paragraph>& paragraphs,
                                     const PMPalette& palette, Calls calls, QObject* parent)
    : QObject(parent), transcriptView_(transcriptView), paragraphs_(paragraphs), palette_(palette),
      calls_(std::move(calls)) {}

void TranscriptBatches::clear() {
    QLayout* views = transcriptView_.layout();
    // From the end: taking the first item moves every other one, which a long transcript makes quadratic.
    while (QLayoutItem* old = views->takeAt(views->count() - 1)) {
        delete old->widget();
        delete old;
    }
    items_.clear();
    labels_.clear();
    at_.reset();
}

void TranscriptBatches::start(const QString& whenEmpty) {
    clear();
    ++run_;
    at_ = Position{};
    auto* views = static_cast<QVBoxLayout*>(transcriptView_.layout());
    if (paragraphs_.empty()) {
        auto* empty = PopoverStyle::label(whenEmpty, EditorType::field(), palette_.text3, &transcriptView_);
        empty->setObjectName(QStringLiteral("transcriptEmpty"));
        views->addWidget(empty);
    }
    views->addStretch(1);
    for (auto* shown : transcriptView_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) shown->show();
    makeBatch();
}

void TranscriptBatches::openParagraph(const TranscriptPanelState::Paragraph& paragraph) {
    auto* view = new QWidget(&transcriptView_);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* label = nullptr;
    if (!paragraph.label.isEmpty()) {
        label = PopoverStyle::label(paragraph.label.toUpper(), EditorType::laneTag(), palette_.text3, view);
        column->addWidget(label);
    }
    labels_.push_back(label);
    auto* words = new QWidget(view);
    new TranscriptFlowLayout({.spacing = wordSpacing, .lineSpacing = wordLineSpacing}, words);
    column->addWidget(words);
    // Before the stretch that closes the column.
    auto* views = static_cast<QVBoxLayout*>(transcriptView_.layout());
    views->insertWidget(views->count() - 1, view);
    view->show();
    at_->flow = words;
}

void TranscriptBatches::makeBatch() {
    const std::size_t from = items_.size();
    std::size_t made = 0;
    std::vector<QLayout*> paused;
    auto& at = *at_;
    while (at.paragraph < paragraphs_.size() && items_.size() < builtItems && made < batchItems) {
        const auto& paragraph = paragraphs_[at.paragraph];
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
        QWidget* shown = calls_.makeItem(paragraph.items[at.item++], at.flow);
        items_.push_back(shown);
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
    const bool done = at.paragraph >= paragraphs_.size() || items_.size() >= builtItems;
    if (done) at_.reset();
    if (calls_.made) calls_.made(from);
    if (done) return;
    QTimer::singleShot(0, this, [this, run = run_] {
        if (run == run_ && at_) makeBatch();
    });
}

} // namespace App
