#pragma once

// Alerts name things from outside: a project's title from an imported bundle, a song's from the music library, a
// file's name. Qt would take such a text for rich text when it looks like markup, and render its links and load its
// images; every label of an alert shows its text as it is instead.

class QMessageBox;

namespace App {

// Call once the box's text and informative text are set (Qt makes the informative label on first use); later
// changes of either keep the plain form.
void showAsPlainText(QMessageBox& box);

} // namespace App
