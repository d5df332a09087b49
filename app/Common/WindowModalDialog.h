#pragma once

// A dialog that waits for an answer without an event loop of its own. The dialog is shown modal to the window that
// asked (its parent; to the whole application when it has none) and the asking coroutine resumes at the answer, as
// at any other signal. Meanwhile the application's own loop goes on: timers, the bus and a quit run as ever and may
// delete the window that asked. The dialog goes with that window, and the coroutine then resumes with no answer; a
// caller checks its own QPointer after the await, as after any other.
//
// Answered or not, the window that asked is active again afterwards, with the focus back on the control that asked
// (`FocusReturn`).
//
// A dialog's own `exec()` (and the static `QFileDialog::get…` and `QMessageBox::…` helpers, which call it) would
// instead run those timers, calls and a quit inside the asking function, which returns afterwards into an owner that
// may be gone.
//
// Main thread only.

#include <QCoroTask>

#include <optional>

class QDialog;

namespace App {

struct WindowModalDialog {
    // Shows `dialog` and resumes with the code it finished with (`QDialog::Accepted`, `QDialog::Rejected`, the
    // code a message box gives its button), or with nothing when the dialog went unanswered (its window was closed
    // for good, the application quit). Takes the dialog: it is deleted once answered, but only when the event loop
    // next runs, so the caller reads what was chosen (the button pressed, the files) at once after resuming.
    static QCoro::Task<std::optional<int>> answer(QDialog* dialog);
};

} // namespace App
