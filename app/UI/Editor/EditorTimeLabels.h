#pragma once

// The editor's two time texts: the transport's and the ruler's "m:ss", and the precise "m:ss.t". Both round down
// (59.99 s is "0:59" and "0:59.9"), never fold minutes into hours, and show zero for a negative time or one that is
// not a number. Pure; any thread.

#include <string>

namespace App {

// "%d:%02d" of the whole seconds; "0:00" for a negative or non-finite time.
std::string editorTimeLabel(double seconds);
// "%d:%02d.%d" of the whole tenths; "0:00.0" for a negative or non-finite time.
std::string editorPreciseTimeLabel(double seconds);

} // namespace App
