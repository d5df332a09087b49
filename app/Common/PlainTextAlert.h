#pragma once

// Alerts name things from outside: a project's title from an imported bundle, a song's from the music library, a
// file's name. Qt would take such a text for rich text when it looks like markup, and render its links and load its
// images; every label of an alert shows its text as it is instead.

class QMessageBox;

namespace App {

// Call once the box's text is set. Every label of the box shows plain text from then on, also an informative label
// Qt makes later (it makes a new one whenever the informative text goes from empty to not empty).
void showAsPlainText(QMessageBox& box);

} // namespace App
