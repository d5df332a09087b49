#pragma once

// One segment of the popover's Display / Window / Area control. Selected, it shows its label semibold in `text`
// on a `segSel` rounded rectangle with a faint shadow; otherwise medium in `text2` on nothing. Its whole
// rectangle takes the click, also when already selected. A screen reader reads it as an option, checked when selected.
//
// GUI thread only.

#include "app/Common/AccessibleChoice.h"
#include "app/Common/PMPalette.h"

#include <QAbstractButton>

namespace App {

class ModeSegmentButton : public QAbstractButton, public AccessibleChoice {
public:
    ModeSegmentButton(const QString& title, bool selected, const PMPalette& palette, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    bool isAccessibleChosen() const override { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool selected_;
    const PMPalette& palette_;
};

} // namespace App
