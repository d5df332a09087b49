#pragma once

// What of a popover state only changes values on the panel's widgets, and how those widgets show them. Two states
// have the same shape when they differ at most in the microphone's level, the displays' stills and selection, the
// selected window, the system audio switch, the chosen devices, the record button and the banner's texts and
// progress: everything else (mode, rows, which blocks show, the banner's kind) builds the panel anew.
//
// GUI thread only.

#include "app/Popover/PopoverViewState.h"

#include <QString>

class QWidget;

namespace App::PopoverValueChange {

bool sameShape(const PopoverViewState& next, const PopoverViewState& shown);
// Sets the values of `state` on the widgets of `body`, a panel built from a state of the same shape. The banner's
// progress track and the microphone's meter belong to the panel and are left to it.
void show(QWidget& body, const PopoverViewState& state);

// "Update available — Pallimor 1.4".
QString updatingTitle(const PopoverViewState::Banner::Updating& updating);
// The disk banners' message with the free space in it; empty for the other banners.
QString bannerMessage(const PopoverViewState::Banner& banner);

} // namespace App::PopoverValueChange
