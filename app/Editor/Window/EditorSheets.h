#pragma once

// The windows the editor presents over its view: the recording picker and music library sheets, and the alerts for a
// clip that couldn't be added and for a voiceover's notice. Each follows its flag (or text) in the window's notices:
// `present` opens what is asked for and closes what no longer is, and closing one by any means (its button, Escape,
// the window) lets its flag go.
//
// The still render presents none of them: they are windows of their own, not part of the picture.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <memory>

class QDialog;
class QMessageBox;
class QScrollArea;
class QWidget;

namespace App {

class EditorViewModel;
class LibraryPickerSheet;
class MusicLibraryModel;
class MusicLibraryPanel;

class EditorSheets : public QObject {
public:
    static constexpr QSize musicSheetSize{440, 600};

    // `view`: the editor's view, which the sheets and alerts are presented over (and which owns this).
    EditorSheets(EditorViewModel& model, QWidget& view, ColorScheme scheme, bool showsLiveVideo);
    ~EditorSheets() override;

    // Opens or closes each sheet and alert as the notices ask; nothing in the still render.
    void present();

    // The sheets and alerts now presented; none while closed (and always none in the still render).
    QDialog* libraryPickerSheet() const;
    QDialog* musicLibrarySheet() const;
    QMessageBox* addClipErrorAlert() const;
    QMessageBox* noticeAlert() const;

private:
    void presentLibraryPicker(bool shown);
    void presentMusicLibrary(bool shown);
    QScrollArea* makeMusicLibraryScroll(QWidget* sheet, MusicLibraryModel& library);
    void followMusicLibrary(QDialog* dialog, MusicLibraryModel& library);
    void presentAlerts();

    QPointer<EditorViewModel> model_;
    QWidget& view_;
    ColorScheme scheme_;
    const PMPalette& pal_;
    bool showsLiveVideo_;

    QPointer<QDialog> pickerSheet_;
    LibraryPickerSheet* picker_ = nullptr;
    QPointer<QDialog> musicSheet_;
    MusicLibraryPanel* musicPanel_ = nullptr;
    std::unique_ptr<MusicLibraryModel> musicLibrary_;
    QPointer<QMessageBox> addClipAlert_;
    QPointer<QMessageBox> noticeAlert_;
};

} // namespace App
