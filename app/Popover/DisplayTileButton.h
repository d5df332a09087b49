#pragma once

// A display tile of the popover: the display's latest still (or, while there is none, a placeholder saying the
// display could not be captured, which a screen reader hears as the tile's description) at the aspect 1.6, a "LIVE"
// badge while stills arrive, the display's name at the bottom and a frame line, accent and 2 points when selected. The
// whole tile takes the click; its owner gives it its size. A screen reader reads it as an option, checked when
// selected.
//
// GUI thread only.

#include "app/Common/AccessibleChoice.h"
#include "app/Common/PMPalette.h"
#include "app/Popover/PopoverViewState.h"

#include <QAbstractButton>

namespace App {

class DisplayTileButton : public QAbstractButton, public AccessibleChoice {
public:
    static constexpr double aspect = 1.6;
    // Painted on two lines; read as one.
    static constexpr const char* placeholderText = "Couldn't capture this\ndisplay for a preview";

    DisplayTileButton(PopoverViewState::DisplayTile tile, const PMPalette& palette, QWidget* parent = nullptr);

    uint32_t displayID() const { return tile_.id; }
    // A new still (and whether stills arrive) shown on the same tile.
    void setStill(const QImage& thumbnail, bool isLive);
    void setSelected(bool selected);
    bool isAccessibleChosen() const override { return tile_.isSelected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPicture(QPainter& painter, const QRectF& box) const;
    void paintBadge(QPainter& painter, const QRectF& box) const;
    void paintName(QPainter& painter, const QRectF& box) const;
    void describePicture();

    PopoverViewState::DisplayTile tile_;
    const PMPalette& palette_;
};

} // namespace App
