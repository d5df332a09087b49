#pragma once

// How a screen reader reads the library's list. Qt would read the scroll area as an unnamed filler holding only the
// rows made so far, in the order they were made; here the list is a list, named as the widget is, whose items are
// every listed project in the list's order. Asking for an item makes its row (ProjectLibraryList makes rows only as
// they scroll into view), so a reader's walk through the list finds them all. An item reads as off screen while its
// row is out of view, takes its place in the list where it is not shown, and its SetFocus action brings the focus to
// it as the keys do.
//
// Main thread.

namespace App {

struct ProjectLibraryListReading {
    // Teaches Qt's accessibility to read every ProjectLibraryList and its rows so; once per process is enough.
    static void install();
};

} // namespace App
