#pragma once

// A line that tells a screen reader what just happened ("Saved 1080p: take.mp4", "No projects match …"), which the
// reader speaks without the person moving to it. Qt here has no announcement to send, so the line reads as a
// notification, which readers speak as it comes to show; while it shows, a change of its words is a change of its
// name. The line keeps its own look and takes no focus.
//
// GUI thread only.

class QString;
class QWidget;

namespace App::ReaderStatus {

// From now on `line` reads as a notification named `words`. Call it before the line shows, so that its name is
// there when a reader hears of it, and again as its words change.
void say(QWidget& line, const QString& words);

} // namespace App::ReaderStatus
