#include "app/Editor/Window/EditorView.h"

#include "PallimorShare/ShareController.h"
#include "app/Editor/Canvas/EditorCanvas.h"
#include "app/Editor/Canvas/EditorCanvasBindings.h"
#include "app/Editor/Canvas/EditorCanvasOverlays.h"
#include "app/Editor/Captions/TranscriptPanel.h"
#include "app/Editor/Captions/TranscriptPanelBindings.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Media/EditorMediaBindings.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorTimelineBindings.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Timeline/TimelineResizeHandle.h"
#include "app/Editor/Window/EditorFocusOrder.h"
#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorSheets.h"
#include "app/Editor/Window/EditorSideColumn.h"
#include "app/Editor/Window/EditorToolRail.h"
#include "app/Editor/Window/EditorTransportBar.h"
#include "app/Editor/Window/EditorViewBindings.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <utility>

namespace App {

namespace {

// The parts a change notice refreshes, each from the models it draws.
enum Region : unsigned {
    headerRegion = 1,       // the edit's length and history, the share state, the autosave's failure, the name
    railRegion = 2,         // the transcript's switch, what the playhead can split
    transcriptRegion = 4,   // the transcript
    canvasRegion = 8,       // the preview's playing, the failure notice, the silent-microphone banner
    rightColumnRegion = 16, // which side panel shows (export and share state), and its state
    inspectorRegion = 32,   // the inspector's state, while it shows: the edit, its tab, the sound, the queues
    transportRegion = 64,   // the playhead, the length, the clip's speed, what can be deleted
    timelineRegion = 128,   // the edit, the playhead, the view's zoom and scroll, the sound, the imports
    pointerLockRegion = 256,
    sheetsRegion = 512,    // the recording picker and music library sheets and the two alerts
    playheadRegion = 1024, // the timeline's playhead alone: a tick moves it and touches nothing else of the timeline
    focusRegion = 2048,    // nothing of the regions: the focus chain after controls came between refreshes
};
// What the edit (the view model's own change) reaches, and what a tick of the playhead does.
constexpr unsigned editRegions =
    headerRegion | railRegion | inspectorRegion | transportRegion | timelineRegion | pointerLockRegion;
constexpr unsigned playbackRegions = railRegion | canvasRegion | transportRegion | playheadRegion;

constexpr double voiceRowHeight = 340;
constexpr double noVoiceRowHeight = 272;
constexpr double musicRowShare = 52;

bool isPointerEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

} // namespace

double EditorView::defaultTimelineHeight(bool showsVoiceRow, bool showsMusicRow) {
    return (showsVoiceRow ? voiceRowHeight : noVoiceRowHeight) - (showsMusicRow ? 0 : musicRowShare);
}

EditorView::EditorView(EditorViewModel& model, ColorScheme scheme, EditorViewOptions options, QWidget* parent)
    : QWidget(parent), model_(&model), pal_(PMPalette::forScheme(scheme)), ed_(EditorPalette::forScheme(scheme)),
      options_(std::move(options)) {
    setObjectName(QStringLiteral("editorView"));
    if (options_.showsLiveVideo && !options_.renderSize) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        setFixedSize(options_.renderSize.value_or(stillRenderSize));
    }
    build();
    sheets_ = new EditorSheets(model, *this, scheme, options_.showsLiveVideo);
    focusOrder_ = new EditorFocusOrder(
        *this,
        {header_, rail_, transcriptColumn_, canvas_->parentWidget(), transport_, resizeHandle_, timeline_, side_},
        [this] { scheduleRefresh(focusRegion); });
    focusOrder_->orderIfChanged();
    follow(model);
    refreshPointerLock();
    sheets_->present();
}

// Each region listens to the models it draws, and nothing else: see `Region`.
void EditorView::follow(EditorViewModel& model) {
    auto on = [this](auto* source, auto signal, unsigned regions) {
        connect(source, signal, this, [this, regions] { scheduleRefresh(regions); });
    };
    on(&model, &EditorViewModel::changed, editRegions);
    on(&model, &EditorViewModel::renamed, headerRegion);
    on(&model.notices(), &EditorNoticesModel::changed, headerRegion | canvasRegion | timelineRegion | sheetsRegion);
    on(&model.exportModel(), &EditorExportModel::changed, rightColumnRegion);
    on(&model.transcript(), &EditorTranscriptModel::changed, transcriptRegion | railRegion);
    on(&model.playback(), &EditorPlaybackModel::changed, playbackRegions);
    on(&model.timelineView(), &EditorTimelineViewModel::changed, timelineRegion);
    on(&model.sound(), &EditorSoundModel::changed, timelineRegion | inspectorRegion);
    on(&model.captionJobs(), &Editor::CaptionJobs::statusChanged, inspectorRegion);
    on(&model.voiceCleanup(), &Editor::VoiceCleanupJobs::statusChanged, inspectorRegion);
    on(&model.voiceCleanup(), &Editor::VoiceCleanupJobs::cleanedKeysChanged, inspectorRegion);
    if (auto* share = model.exportModel().shareController())
        on(share, &PallimorShare::ShareController::stateChanged, rightColumnRegion | headerRegion);
}

EditorView::~EditorView() {
    if (pointerLocked_) qApp->removeEventFilter(this);
}

double EditorView::timelineHeight() const {
    if (draggedTimelineHeight_) return *draggedTimelineHeight_;
    if (!model_) return defaultTimelineHeight(false, false);
    return defaultTimelineHeight(model_->showsVoiceRow(), model_->showsMusicRow());
}

void EditorView::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), pal_.bg); }

// --- Building

void EditorView::build() {
    EditorViewModel& model = *model_;
    auto* stack = stackedColumn(this);
    header_ = new EditorHeaderBar(EditorHeaderState::make(model), EditorViewBindings::header(model), pal_, this);
    header_->setFixedHeight(EditorHeaderBar::height);
    stack->addWidget(header_);
    stack->addWidget(hairline(pal_, false, this));
    stack->addWidget(buildMiddleRow(), 1);
    stack->addWidget(hairline(pal_, false, this));
    transport_ = new EditorTransportBar(EditorTransportBar::State::make(model), EditorViewBindings::transport(model),
                                        pal_, ed_, this);
    transport_->setFixedHeight(EditorTransportBar::height);
    stack->addWidget(transport_);
    QPointer<EditorView> self(this);
    resizeHandle_ = new TimelineResizeHandle(
        pal_, [self] { return self ? self->timelineHeight() : 0.0; },
        [self](double height) {
            if (self) self->setDraggedTimelineHeight(height);
        },
        this);
    stack->addWidget(resizeHandle_);
    EditorTimelineActions timelineActions = EditorTimelineBindings::actions(model);
    EditorMediaBindings::bindAdditions(timelineActions, model, this);
    timeline_ = new EditorTimelineView(EditorTimelineBindings::state(model, options_.showsLiveVideo),
                                       std::move(timelineActions), pal_, ed_, this);
    timeline_->setFixedHeight(int(timelineHeight()));
    stack->addWidget(timeline_);
}

QWidget* EditorView::buildMiddleRow() {
    EditorViewModel& model = *model_;
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rail_ = new EditorToolRail(EditorToolRailState::make(model), EditorViewBindings::toolRail(model), pal_, row);
    rail_->setFixedWidth(EditorToolRail::width);
    layout->addWidget(rail_);
    layout->addWidget(hairline(pal_, true, row));

    transcriptColumn_ = colourFill(pal_.surface, row);
    transcriptColumn_->setObjectName(QStringLiteral("transcriptColumn"));
    transcriptColumn_->setFixedWidth(transcriptWidth);
    auto* transcriptLayout = stackedColumn(transcriptColumn_, transcriptPadding);
    // A hidden panel holds no words: a long transcript makes a widget per word, and it gets them when it shows.
    transcript_ = new TranscriptPanel(
        model.transcript().showsTranscript() ? TranscriptPanelState::make(model.transcript()) : TranscriptPanelState{},
        TranscriptPanelBindings::actions(model), options_.showsLiveVideo, pal_, transcriptColumn_);
    transcriptLayout->addWidget(transcript_, options_.showsLiveVideo ? 1 : 0);
    // Drawn whole, the transcript keeps its own height at the top of the column.
    if (!options_.showsLiveVideo) transcriptLayout->addStretch(1);
    layout->addWidget(transcriptColumn_);
    transcriptSeparator_ = hairline(pal_, true, row);
    layout->addWidget(transcriptSeparator_);

    layout->addWidget(buildCanvasColumn(), 1);
    layout->addWidget(hairline(pal_, true, row));

    side_ = new EditorSideColumn(model, options_.showsLiveVideo, pal_, ed_, this, row);
    layout->addWidget(side_);

    refreshTranscript();
    return row;
}

QWidget* EditorView::buildCanvasColumn() {
    EditorViewModel& model = *model_;
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("canvasColumn"));
    canvasLayout_ = stackedColumn(column);
    EditorCanvasActions actions = EditorCanvasBindings::actions(model.playback());
    QPointer<EditorView> self(this);
    actions.tryAgain = [self, bound = std::move(actions.tryAgain)] {
        if (self && self->tryAgain_) {
            self->tryAgain_();
        } else if (bound) {
            bound();
        }
    };
    canvas_ = new EditorCanvas(EditorCanvasState::make(model.phase(), model.playback(), model.failure()),
                               std::move(actions), options_.showsLiveVideo ? model.playback().player() : nullptr,
                               options_.posterFrame.value_or(QImage()), options_.showsLiveVideo, pal_, ed_, column);
    canvasLayout_->addWidget(canvas_, 1);
    refreshCanvasColumn();
    return column;
}

// --- Following the model

void EditorView::scheduleRefresh(unsigned regions) {
    const bool scheduled = pendingRegions_ != 0;
    pendingRegions_ |= regions;
    if (scheduled) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            const unsigned regions = std::exchange(pendingRegions_, 0);
            if (model_) refreshRegions(regions);
        },
        Qt::QueuedConnection);
}

void EditorView::refreshRegions(unsigned regions) {
    EditorViewModel& model = *model_;
    if (regions & headerRegion) header_->setState(EditorHeaderState::make(model));
    if (regions & railRegion) rail_->setState(EditorToolRailState::make(model));
    if (regions & transcriptRegion) refreshTranscript();
    if (regions & canvasRegion) refreshCanvasColumn();
    if (regions & rightColumnRegion) {
        side_->refresh();
    } else if (regions & inspectorRegion) {
        side_->refreshInspector();
    }
    if (regions & transportRegion) transport_->setState(EditorTransportBar::State::make(model));
    if (regions & timelineRegion)
        refreshTimeline();
    else if (regions & playheadRegion)
        timeline_->setCurrentTime(model.playback().currentTime());
    if (regions & pointerLockRegion) refreshPointerLock();
    if (regions & sheetsRegion) sheets_->present();
    // Controls that came in this refresh, or between refreshes (a transcript's later batches), take their place.
    focusOrder_->orderIfChanged();
}

bool EditorView::closeSidePanel() { return side_->closePanel(); }

void EditorView::refreshTranscript() {
    const bool shown = model_->transcript().showsTranscript();
    if (shown) transcript_->setState(TranscriptPanelState::make(model_->transcript()));
    transcriptColumn_->setVisible(shown);
    transcriptSeparator_->setVisible(shown);
}

void EditorView::refreshCanvasColumn() {
    canvas_->setState(EditorCanvasState::make(model_->phase(), model_->playback(), model_->failure()));
    const bool banner = model_->notices().showsMicBanner();
    if (banner && !micBanner_) {
        micBanner_ = new NoMicBanner(pal_, EditorViewBindings::dismissMicBanner(*model_));
        canvasLayout_->insertWidget(0, micBanner_);
    } else if (!banner && micBanner_) {
        delete micBanner_;
        micBanner_ = nullptr;
    }
}

void EditorView::refreshTimeline() {
    timeline_->setState(EditorTimelineBindings::state(*model_, options_.showsLiveVideo));
    timeline_->setFixedHeight(int(timelineHeight()));
}

void EditorView::setDraggedTimelineHeight(double height) {
    draggedTimelineHeight_ = height;
    timeline_->setFixedHeight(int(height));
}

// --- Pointer lock

void EditorView::refreshPointerLock() {
    const bool locked = model_->isVoiceoverLocked();
    if (locked == pointerLocked_) return;
    pointerLocked_ = locked;
    if (locked) {
        qApp->installEventFilter(this);
    } else {
        qApp->removeEventFilter(this);
    }
}

bool EditorView::eventFilter(QObject* watched, QEvent* event) {
    if (!pointerLocked_ || !isPointerEvent(event->type())) return QWidget::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == this || isAncestorOf(widget));
}

} // namespace App
