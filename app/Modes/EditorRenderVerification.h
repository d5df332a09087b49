#pragma once

// "render-editor --verify": checks, without drawing, that the editor opens a fixture the way its descriptor
// promises and that the basic editing and microphone-banner behaviour holds. Ten named checks run in a fixed order,
// each whatever the earlier ones gave; each prints one line on standard output,
// "PASS  <name>  (<detail>)" or "FAIL  <name>  (<detail>)", and the run ends with
// "render-editor --verify: ALL PASS" or "render-editor --verify: <n> FAILURE(S)".
//
// Three view models, one player and one coordinator are made and released; no project store is attached, so the
// fixture is only read.

#include "app/Editor/Window/EditorFixture.h"

#include <QCoroTask>

namespace App::EditorRenderVerification {

// Runs the checks; 0 when all passed, else 1. Main thread, inside its event loop, with a QApplication.
QCoro::Task<int> verify(EditorFixture fixture);

} // namespace App::EditorRenderVerification
