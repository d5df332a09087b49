#pragma once

// The tray icon's image: a record symbol (a ring around a dot) in one colour, drawn at each size the tray asks
// for, so it stays sharp on any panel.

#include <QColor>
#include <QIcon>

namespace App::StatusIcon {

QIcon make(const QColor& colour);

} // namespace App::StatusIcon
