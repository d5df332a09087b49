#pragma once

// What every builder of the popover's sections reads: the state it draws, the actions its controls call and the
// palette of the current colour scheme. Builders make plain widgets for the panel's layout; the panel owns them.
//
// GUI thread only.

#include "app/Common/PMPalette.h"
#include "app/Popover/PopoverActions.h"
#include "app/Popover/PopoverViewState.h"

#include <QString>

#include <string>

class QWidget;
class QBoxLayout;

namespace App {

class MeterView;

struct PopoverSectionInputs {
    const PopoverViewState& state;
    const PopoverActions& actions;
    const PMPalette& palette;
    // Set by the microphone row: the meter the panel updates in place when only the level changes.
    MeterView** meter = nullptr;

    static constexpr int panelWidth = 340;

    // The caption above a group of rows: upper case, tracked, `text3`.
    QWidget* sectionLabel(const QString& caption) const;
    // The 26 × 26 icon tile at the start of a row.
    QWidget* rowIcon(const std::string& symbol) const;
    // A 0.5-point `hair` line, inset 16 on both sides, 8 above and below.
    QWidget* hairline() const;
    // A small `text3` note, wrapping, inset 16 on both sides, 4 below.
    QWidget* modeNote(const QString& text) const;
    // Icon tile, title and switch; a click on the switch alone calls `action` with the other position.
    QWidget* switchRow(const std::string& icon, const QString& title, bool isOn, std::function<void(bool)> action,
                       const QString& objectName) const;
};

} // namespace App
