#pragma once

// The pieces every tab of the Settings window is built from, so all tabs share one look: cards (`group`) of rows
// (`row`) parted by hairlines (`hair`), an optional heading above a card (`groupLabel`), and inside a row a title
// (`label`), a wrapping second line (`subLabel`) and a control. Texts are shown exactly as given.
//
// Each builder returns a new widget without a parent; the caller places it. Main thread.

#include "app/Common/PMPalette.h"
#include "app/Settings/SettingsControls.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace App::SettingsCards {

// A card: the children stacked with no spacing on a `surface` rounded rectangle (radius 11) stroked `border`,
// or `strokeColor` when given.
QWidget* group(const std::vector<QWidget*>& children, const PMPalette& palette, const QColor* strokeColor = nullptr);
// A row: `leading`, a flexible space, `trailing`, spaced 12, padded 15 x 12, at least 48 high.
QWidget* row(const std::vector<QWidget*>& leading, const std::vector<QWidget*>& trailing);
// A leading-aligned column with `spacing` between its children.
QWidget* column(const std::vector<QWidget*>& children, int spacing);
QWidget* label(const QString& text, const PMPalette& palette);
QWidget* subLabel(const QString& text, const PMPalette& palette);
QWidget* groupLabel(const QString& text, const PMPalette& palette);
QWidget* hair(const PMPalette& palette);
QWidget* smallButton(const QString& title, std::function<void()> action, const PMPalette& palette,
                     const char* objectName);
// The filled accent button of the Storage and Updates tabs.
QWidget* smallButtonAccent(const QString& title, std::function<void()> action, const PMPalette& palette,
                           const char* objectName);
// A switch whose press flips it and reports the new position.
QWidget* toggle(bool on, std::function<void(bool)> onChange, const PMPalette& palette, const QString& name,
                const char* objectName);
// Wraps `inner` in margins.
QWidget* padded(QWidget* inner, QMargins margins);

} // namespace App::SettingsCards
