#pragma once

// Finding a window's controls as a screen reader does, by their accessible names, to tell a control changed in place
// from one made anew.

#include <QAbstractButton>
#include <QString>
#include <QWidget>

// The first control under `root` whose accessible name is `name`; null when there is none.
template <typename Control = QAbstractButton>
Control* controlNamed(const QWidget& root, const QString& name) {
    for (auto* control : root.findChildren<Control*>())
        if (control->accessibleName() == name) return control;
    return nullptr;
}
