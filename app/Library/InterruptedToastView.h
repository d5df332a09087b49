#pragma once

// The notice over the bottom of the library after a take ended before the user stopped it: a warning tile, the
// title and body (wrapping, never cut), a close button, "Open recording" and, when the system reclaimed disk
// space, "Manage Storage…". At most 460 wide; it grows in height with its texts. No timer: it shows for as long
// as the library's state carries it.

#include "app/Common/PMPalette.h"
#include "app/Library/ProjectLibraryActions.h"

#include <QWidget>

namespace App {

class LibraryButton;

class InterruptedToastView : public QWidget {
public:
    static constexpr int maximumWidth = 460;

    InterruptedToastView(ProjectLibraryToast toast, const PMPalette& palette, ProjectLibraryActions actions,
                         QWidget* parent = nullptr);

    const ProjectLibraryToast& toast() const { return toast_; }
    // The height the toast takes at `width` (at most `maximumWidth`).
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout;
    Layout layoutFor(int width) const;

    ProjectLibraryToast toast_;
    const PMPalette& palette_;
    ProjectLibraryActions actions_;
    LibraryButton* close_ = nullptr;
    LibraryButton* openRecording_ = nullptr;
    LibraryButton* manageStorage_ = nullptr;
};

} // namespace App
