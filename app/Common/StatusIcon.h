#pragma once

// The tray icon's image: a record symbol (a ring around a dot) in one colour, drawn at each size the tray asks
// for, so it stays sharp on any panel. While a take runs (recording or paused) the dot grows and turns the record
// colour, so the panel shows at a glance that the screen is being recorded.

#include <QColor>
#include <QIcon>

namespace App::StatusIcon {

enum class State { idle, recording };

QIcon make(const QColor& colour, State state = State::idle);

} // namespace App::StatusIcon
