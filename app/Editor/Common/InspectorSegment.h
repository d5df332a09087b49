#pragma once

// One choice of a segmented row (the export panel's qualities, the share panel's quality toggle): its title in
// `text` when on and `text3` when off, on a rounded rectangle that is filled and outlined when on and clear when
// off. A click calls the action, also on the choice that is already on. A screen reader reads it as an option,
// checked when on.
//
// GUI thread only.

#include "app/Common/AccessibleChoice.h"
#include "app/Common/PMPalette.h"

#include <QAbstractButton>

#include <functional>

namespace App {

class InspectorSegment : public QAbstractButton, public AccessibleChoice {
    Q_OBJECT

public:
    InspectorSegment(const QString& title, bool on, const PMPalette& palette, std::function<void()> action,
                     QWidget* parent = nullptr);

    bool on() const { return on_; }
    bool isAccessibleChosen() const override { return on_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_;
    const PMPalette& palette_;
};

} // namespace App
