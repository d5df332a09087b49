#pragma once

// The capsule a row shows for an interrupted project ("Interrupted") or one with a live share link ("Link live"):
// a dot and a word. Takes no clicks.

#include "app/Common/PMPalette.h"
#include "app/Library/ProjectLibraryViewState.h"

#include <QWidget>

namespace App {

class LibraryBadgeView : public QWidget {
public:
    LibraryBadgeView(QString text, QColor dot, QColor fill, QColor textColor, QWidget* parent = nullptr);

    // The badge a row shows for `badge` in `palette`; nothing for `none`.
    static LibraryBadgeView* make(LibraryBadge badge, const PMPalette& palette, QWidget* parent);
    // The word the badge shows; empty for `none`.
    static QString text(LibraryBadge badge);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor dot_;
    QColor fill_;
    QColor textColor_;
};

} // namespace App
