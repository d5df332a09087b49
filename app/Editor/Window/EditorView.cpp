#include "app/Editor/Window/EditorView.h"

#include "PallimorShare/ShareController.h"
#include "app/Common/ButtonKeys.h"
#include "app/Common/Detached.h"
#include "app/Common/FocusOrder.h"
#include "app/Common/PlainTextAlert.h"
#include "app/Editor/Canvas/EditorCanvas.h"
#include "app/Editor/Canvas/EditorCanvasBindings.h"
#include "app/Editor/Canvas/EditorCanvasOverlays.h"
#include "app/Editor/Captions/TranscriptPanel.h"
#include "app/Editor/Captions/TranscriptPanelBindings.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Export/EditorExportBindings.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Inspector/EditorInspector.h"
#include "app/Editor/Inspector/EditorInspectorBindings.h"
#include "app/Editor/Media/EditorMediaBindings.h"
#include "app/Editor/Media/LibraryPickerSheet.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Share/SharePanel.h"
#include "app/Editor/Share/SharePanelBindings.h"
#include "app/Editor/Sound/EditorMusicLink.h"
#include "app/Editor/Sound/MusicLibraryModel.h"
#include "app/Editor/Sound/MusicLibraryPanel.h"
#include "app/Editor/Timeline/EditorTimelineBindings.h"
#include "app/Editor/Timeline/EditorTimelineView.h"
#include "app/Editor/Timeline/TimelineResizeHandle.h"
#include "app/Editor/Window/EditorHeaderBar.h"
#include "app/Editor/Window/EditorToolRail.h"
#include "app/Editor/Window/EditorTransportBar.h"
#include "app/Editor/Window/EditorViewBindings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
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
};
// What the edit (the view model's own change) reaches, and what a tick of the playhead does.
constexpr unsigned editRegions =
    headerRegion | railRegion | inspectorRegion | transportRegion | timelineRegion | pointerLockRegion;
constexpr unsigned playbackRegions = railRegion | canvasRegion | transportRegion | playheadRegion;

constexpr double voiceRowHeight = 340;
constexpr double noVoiceRowHeight = 272;
constexpr double musicRowShare = 52;
constexpr int musicSheetPadding = 16;
constexpr int musicFooterPadding = 12;

QVBoxLayout* stackedColumn(QWidget* owner, int padding = 0) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    return layout;
}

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

// An alert over the editor with one "OK" button in the cancel role, so Escape dismisses it too.
QMessageBox* editorAlert(QWidget* parent, const QString& title, const QString& message, const QString& name,
                         ColorScheme scheme) {
    auto* alert = new QMessageBox(parent);
    alert->setObjectName(name);
    alert->setWindowTitle(title);
    alert->setText(title);
    alert->setInformativeText(message);
    showAsPlainText(*alert);
    alert->setIcon(QMessageBox::NoIcon);
    QPushButton* ok = alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole);
    ok->setObjectName(QStringLiteral("OK"));
    alert->setEscapeButton(ok);
    alert->setDefaultButton(ok);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    QPalette colours = alert->palette();
    const auto& pal = PMPalette::forScheme(scheme);
    colours.setColor(QPalette::Window, pal.surface);
    colours.setColor(QPalette::WindowText, pal.text);
    colours.setColor(QPalette::Text, pal.text);
    alert->setPalette(colours);
    return alert;
}

// Keeps one alert in step with the text that shows it: open while there is a text (showing its newest value),
// closed when there is none. Closing it by any means calls `dismissed` while the text is still there.
void presentEditorAlert(QPointer<QMessageBox>& alert, QWidget* parent, const std::optional<std::string>& text,
                        const QString& title, const QString& name, ColorScheme scheme,
                        std::function<void()> dismissed) {
    if (!text) {
        if (alert) alert->close();
        return;
    }
    const QString message = QString::fromStdString(*text);
    if (alert) {
        if (alert->informativeText() != message) {
            alert->setInformativeText(message);
            showAsPlainText(*alert); // a text that was empty had no label: the new one is plain too
        }
        return;
    }
    alert = editorAlert(parent, title, message, name, scheme);
    // Gone at once, not when the deferred delete lands: a new text right after a dismissal opens a new alert.
    QObject::connect(alert, &QDialog::finished, parent, [&alert, dismissed = std::move(dismissed)] {
        alert = nullptr;
        dismissed();
    });
    alert->open();
}

QCoro::Task<void> fillLibraryPicker(QCoro::Task<std::vector<LibraryPickerRecording>> reading,
                                    QPointer<LibraryPickerSheet> picker) {
    std::vector<LibraryPickerRecording> recordings;
    try {
        recordings = co_await std::move(reading);
    } catch (const std::exception&) {
        // A library that cannot be read offers nothing; the sheet says so.
    }
    if (picker) picker->setRecordings(std::move(recordings));
}

// "Done" at the foot of the music library sheet.
QWidget* musicLibraryFooter(QWidget* sheet, QDialog* dialog, const PMPalette& pal) {
    auto* footer = new QWidget(sheet);
    auto* footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(musicFooterPadding, musicFooterPadding, musicFooterPadding, musicFooterPadding);
    footerLayout->addStretch(1);
    QPointer<QDialog> guard(dialog);
    auto* done = new EditorButton(QStringLiteral("Done"), EditorButtonLook::secondary(pal.text, pal.border), [guard] {
        if (guard) guard->close();
    });
    done->setObjectName(QStringLiteral("Done"));
    footerLayout->addWidget(done);
    return footer;
}

} // namespace

EditorView::RightColumn EditorView::rightColumn(bool showSharePanel, bool hasShareController, bool showExportPanel) {
    if (showSharePanel && hasShareController) return RightColumn::share;
    if (showExportPanel) return RightColumn::exportPanel;
    return RightColumn::inspector;
}

double EditorView::defaultTimelineHeight(bool showsVoiceRow, bool showsMusicRow) {
    return (showsVoiceRow ? voiceRowHeight : noVoiceRowHeight) - (showsMusicRow ? 0 : musicRowShare);
}

EditorView::EditorView(EditorViewModel& model, ColorScheme scheme, EditorViewOptions options, QWidget* parent)
    : QWidget(parent), model_(&model), scheme_(scheme), pal_(PMPalette::forScheme(scheme)),
      ed_(EditorPalette::forScheme(scheme)), options_(std::move(options)) {
    setObjectName(QStringLiteral("editorView"));
    if (options_.showsLiveVideo && !options_.renderSize) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        setFixedSize(options_.renderSize.value_or(stillRenderSize));
    }
    build();
    orderFocus();
    follow(model);
    refreshPointerLock();
    presentSheets();
    presentAlerts();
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

QDialog* EditorView::libraryPickerSheet() const { return pickerSheet_; }
QDialog* EditorView::musicLibrarySheet() const { return musicSheet_; }
QMessageBox* EditorView::addClipErrorAlert() const { return addClipAlert_; }
QMessageBox* EditorView::noticeAlert() const { return noticeAlert_; }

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

    auto* right = new QWidget(row);
    right->setObjectName(QStringLiteral("rightColumn"));
    right->setFixedWidth(rightColumnWidth);
    rightLayout_ = stackedColumn(right);
    const EditorExportModel& exporting = model.exportModel();
    rightKind_ =
        rightColumn(exporting.showsSharePanel(), exporting.shareController() != nullptr, exporting.showsExportPanel());
    rightPanel_ = makeRightPanel(rightKind_);
    rightLayout_->addWidget(rightPanel_);
    layout->addWidget(right);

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

QWidget* EditorView::makeRightPanel(RightColumn kind) {
    EditorViewModel& model = *model_;
    switch (kind) {
    case RightColumn::share:
        return new SharePanel(SharePanelState::make(model.exportModel()),
                              SharePanelBindings::actions(model.exportModel()), pal_);
    case RightColumn::exportPanel:
        return new EditorExportPanel(EditorExportPanelState::make(model.exportModel()),
                                     EditorExportBindings::actions(model.exportModel(), this), pal_);
    case RightColumn::inspector:
        break;
    }
    return new EditorInspector(EditorInspectorBindings::state(model), EditorInspectorBindings::actions(model),
                               options_.showsLiveVideo, pal_, ed_);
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
        refreshRightColumn();
    } else if ((regions & inspectorRegion) && rightKind_ == RightColumn::inspector) {
        static_cast<EditorInspector*>(rightPanel_)->setState(EditorInspectorBindings::state(model));
    }
    if (regions & transportRegion) transport_->setState(EditorTransportBar::State::make(model));
    if (regions & timelineRegion)
        refreshTimeline();
    else if (regions & playheadRegion)
        timeline_->setCurrentTime(model.playback().currentTime());
    if (regions & pointerLockRegion) refreshPointerLock();
    if (regions & sheetsRegion) {
        presentSheets();
        presentAlerts();
    }
    orderFocus();
}

void EditorView::orderFocus() {
    FocusOrder::chainParts({header_, rail_, transcriptColumn_, canvas_->parentWidget(), transport_, resizeHandle_,
                            timeline_, rightPanel_});
}

bool EditorView::closeSidePanel() {
    if (rightKind_ == RightColumn::inspector) return false;
    auto* close = rightPanel_->findChild<QAbstractButton*>(QStringLiteral("Close"));
    if (!close || !close->isEnabled() || !close->isVisible()) return false;
    close->click();
    return true;
}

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

void EditorView::refreshRightColumn() {
    EditorViewModel& model = *model_;
    const EditorExportModel& exporting = model.exportModel();
    const RightColumn kind =
        rightColumn(exporting.showsSharePanel(), exporting.shareController() != nullptr, exporting.showsExportPanel());
    if (kind != rightKind_) {
        delete rightPanel_;
        rightKind_ = kind;
        rightPanel_ = makeRightPanel(kind);
        rightLayout_->addWidget(rightPanel_);
        return;
    }
    switch (kind) {
    case RightColumn::share:
        static_cast<SharePanel*>(rightPanel_)->setState(SharePanelState::make(exporting));
        break;
    case RightColumn::exportPanel:
        static_cast<EditorExportPanel*>(rightPanel_)->setState(EditorExportPanelState::make(exporting));
        break;
    case RightColumn::inspector:
        static_cast<EditorInspector*>(rightPanel_)->setState(EditorInspectorBindings::state(model));
        break;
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

// --- Sheets and alerts

void EditorView::presentSheets() {
    if (!options_.showsLiveVideo) return;
    presentLibraryPicker(model_->notices().showsLibraryPicker());
    presentMusicLibrary(model_->notices().showsMusicLibrary());
}

void EditorView::presentLibraryPicker(bool shown) {
    if (!shown) {
        if (pickerSheet_) pickerSheet_->close();
        return;
    }
    if (pickerSheet_) return;
    EditorViewModel& model = *model_;
    auto* sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("libraryPickerSheet"));
    ButtonKeys::pressOnReturn(*sheet);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    stackedColumn(sheet);
    LibraryPickerActions actions = EditorMediaBindings::libraryPicker(model);
    QPointer<QDialog> guard(sheet);
    // Cancel (its button or Escape) ends in the sheet closing, whatever the binding did.
    actions.cancel = [guard, bound = std::move(actions.cancel)] {
        if (bound) bound();
        if (guard) guard->close();
    };
    picker_ = new LibraryPickerSheet(std::move(actions), pal_, sheet);
    sheet->layout()->addWidget(picker_);
    sheet->setFixedSize(LibraryPickerSheet::sheetWidth, LibraryPickerSheet::sheetHeight);
    QPointer<EditorViewModel> modelGuard(model_);
    QPointer<EditorView> self(this);
    connect(sheet, &QDialog::finished, this,
            [self, model = modelGuard, close = EditorMediaBindings::closeLibraryPicker(model)] {
                if (self) {
                    self->picker_ = nullptr;
                    self->pickerSheet_ = nullptr;
                }
                if (model && model->notices().showsLibraryPicker() && close) close();
            });
    pickerSheet_ = sheet;
    sheet->open();
    // Read afresh each time the sheet shows: the library may have changed since.
    runDetached(
        fillLibraryPicker(EditorMediaBindings::libraryRecordings(model), QPointer<LibraryPickerSheet>(picker_)));
}

void EditorView::presentMusicLibrary(bool shown) {
    if (!shown) {
        if (musicSheet_) musicSheet_->close();
        return;
    }
    if (musicSheet_) return;
    EditorViewModel& model = *model_;
    if (!musicLibrary_) musicLibrary_ = makeEditorMusicLibrary(model);
    MusicLibraryModel& library = *musicLibrary_;

    auto* sheet = colourFill(pal_.surface);
    auto* dialog = new QDialog(this);
    dialog->setObjectName(QStringLiteral("musicLibrarySheet"));
    ButtonKeys::pressOnReturn(*dialog);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFixedSize(musicSheetSize);
    stackedColumn(dialog)->addWidget(sheet);
    auto* stack = stackedColumn(sheet);
    stack->addWidget(makeMusicLibraryScroll(sheet, library), 1);
    stack->addWidget(hairline(pal_, false, sheet));
    stack->addWidget(musicLibraryFooter(sheet, dialog, pal_));
    followMusicLibrary(dialog, library);
    musicSheet_ = dialog;
    dialog->open();
}

QScrollArea* EditorView::makeMusicLibraryScroll(QWidget* sheet, MusicLibraryModel& library) {
    auto* scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* padded = colourFill(pal_.surface);
    auto* paddedLayout = stackedColumn(padded, musicSheetPadding);
    musicPanel_ = new MusicLibraryPanel(MusicLibraryPanelState::make(library, model_->notices().addingAudioName()),
                                        MusicLibraryPanelActions::over(library), pal_, padded);
    paddedLayout->addWidget(musicPanel_);
    paddedLayout->addStretch(1);
    scroll->setWidget(padded);
    return scroll;
}

// The panel follows the library while the sheet is open; closing the sheet by any means ("Done", Escape, the
// window) lets the model's flag go.
void EditorView::followMusicLibrary(QDialog* dialog, MusicLibraryModel& library) {
    QPointer<EditorView> self(this);
    QPointer<EditorViewModel> modelGuard(model_);
    connect(&library, &MusicLibraryModel::changed, dialog, [self] {
        if (self && self->model_ && self->musicPanel_ && self->musicLibrary_)
            self->musicPanel_->setState(
                MusicLibraryPanelState::make(*self->musicLibrary_, self->model_->notices().addingAudioName()));
    });
    connect(dialog, &QDialog::finished, this,
            [self, modelGuard, close = EditorMediaBindings::closeMusicLibrary(*model_)] {
                if (self) {
                    self->musicPanel_ = nullptr;
                    self->musicSheet_ = nullptr;
                }
                if (modelGuard && modelGuard->notices().showsMusicLibrary() && close) close();
            });
}

void EditorView::presentAlerts() {
    if (!options_.showsLiveVideo) return;
    EditorViewModel& model = *model_;
    QPointer<EditorViewModel> guard(model_);
    presentEditorAlert(addClipAlert_, this, model.notices().addClipError(), QStringLiteral("That couldn't be added"),
                       QStringLiteral("addClipErrorAlert"), scheme_,
                       [guard, dismiss = EditorMediaBindings::dismissAddClipError(model)] {
                           if (guard && guard->notices().addClipError() && dismiss) dismiss();
                       });
    presentEditorAlert(noticeAlert_, this, model.notices().editorNotice(), QStringLiteral("Voiceover"),
                       QStringLiteral("voiceoverNoticeAlert"), scheme_,
                       [guard, dismiss = EditorViewBindings::dismissEditorNotice(model)] {
                           if (guard && guard->notices().editorNotice() && dismiss) dismiss();
                       });
}

} // namespace App
