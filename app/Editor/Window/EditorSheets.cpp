#include "app/Editor/Window/EditorSheets.h"

#include "app/Common/ButtonKeys.h"
#include "app/Common/Detached.h"
#include "app/Common/PlainTextAlert.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Media/EditorMediaBindings.h"
#include "app/Editor/Media/LibraryPickerSheet.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Sound/EditorMusicLink.h"
#include "app/Editor/Sound/MusicLibraryModel.h"
#include "app/Editor/Sound/MusicLibraryPanel.h"
#include "app/Editor/Window/EditorViewBindings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace App {

namespace {

constexpr int musicSheetPadding = 16;
constexpr int musicFooterPadding = 12;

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

// Closes a sheet no longer asked for; true when one is asked for and none is open yet.
bool opensSheet(QDialog* sheet, bool shown) {
    if (!shown && sheet) sheet->close();
    return shown && !sheet;
}

} // namespace

EditorSheets::EditorSheets(EditorViewModel& model, QWidget& view, ColorScheme scheme, bool showsLiveVideo)
    : QObject(&view), model_(&model), view_(view), scheme_(scheme), pal_(PMPalette::forScheme(scheme)),
      showsLiveVideo_(showsLiveVideo) {}

EditorSheets::~EditorSheets() = default;

QDialog* EditorSheets::libraryPickerSheet() const { return pickerSheet_; }
QDialog* EditorSheets::musicLibrarySheet() const { return musicSheet_; }
QMessageBox* EditorSheets::addClipErrorAlert() const { return addClipAlert_; }
QMessageBox* EditorSheets::noticeAlert() const { return noticeAlert_; }

void EditorSheets::present() {
    if (!showsLiveVideo_ || !model_) return;
    presentLibraryPicker(model_->notices().showsLibraryPicker());
    presentMusicLibrary(model_->notices().showsMusicLibrary());
    presentAlerts();
}

void EditorSheets::presentLibraryPicker(bool shown) {
    if (!opensSheet(pickerSheet_, shown)) return;
    EditorViewModel& model = *model_;
    auto* sheet = new QDialog(&view_);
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
    QPointer<EditorSheets> self(this);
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

void EditorSheets::presentMusicLibrary(bool shown) {
    if (!opensSheet(musicSheet_, shown)) return;
    EditorViewModel& model = *model_;
    if (!musicLibrary_) musicLibrary_ = makeEditorMusicLibrary(model);
    MusicLibraryModel& library = *musicLibrary_;

    auto* sheet = colourFill(pal_.surface);
    auto* dialog = new QDialog(&view_);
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

QScrollArea* EditorSheets::makeMusicLibraryScroll(QWidget* sheet, MusicLibraryModel& library) {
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
void EditorSheets::followMusicLibrary(QDialog* dialog, MusicLibraryModel& library) {
    QPointer<EditorSheets> self(this);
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

void EditorSheets::presentAlerts() {
    EditorViewModel& model = *model_;
    QPointer<EditorViewModel> guard(model_);
    presentEditorAlert(addClipAlert_, &view_, model.notices().addClipError(), QStringLiteral("That couldn't be added"),
                       QStringLiteral("addClipErrorAlert"), scheme_,
                       [guard, dismiss = EditorMediaBindings::dismissAddClipError(model)] {
                           if (guard && guard->notices().addClipError() && dismiss) dismiss();
                       });
    presentEditorAlert(noticeAlert_, &view_, model.notices().editorNotice(), QStringLiteral("Voiceover"),
                       QStringLiteral("voiceoverNoticeAlert"), scheme_,
                       [guard, dismiss = EditorViewBindings::dismissEditorNotice(model)] {
                           if (guard && guard->notices().editorNotice() && dismiss) dismiss();
                       });
}

} // namespace App
