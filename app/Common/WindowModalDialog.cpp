#include "app/Common/WindowModalDialog.h"

#include "app/Common/FocusReturn.h"

#include <QApplication>
#include <QCoroFuture>
#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace App {

namespace {

// Settles the answer once: a dialog that finished and is then deleted keeps the code it finished with.
void settle(const std::shared_ptr<QPromise<std::optional<int>>>& promise, std::optional<int> code) {
    if (promise->future().isFinished()) return;
    promise->addResult(code);
    promise->finish();
}

// The lists a dialog shows (the completions of a name just typed) close with it. One still open when the window
// manager gives the focus back to the window below would hold the application to its own keyboard, which then
// takes no activation: the window would have the focus on the desktop and none in the application.
void closeListsLeftOpen() {
    for (int open = 0; open < 8; ++open)
        if (QWidget* list = QApplication::activePopupWidget()) list->hide();
}

} // namespace

QCoro::Task<std::optional<int>> WindowModalDialog::answer(QDialog* dialog) {
    QPointer<QDialog> shown(dialog);
    auto promise = std::make_shared<QPromise<std::optional<int>>>();
    promise->start();
    QFuture<std::optional<int>> answered = promise->future();
    // The future resumes this coroutine from the event loop, never inside the dialog's signal or its destructor,
    // where the dialog is still half way.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int code) {
        closeListsLeftOpen();
        settle(promise, code);
    });
    QObject::connect(dialog, &QObject::destroyed, dialog, [promise] { settle(promise, std::nullopt); });
    dialog->setWindowModality(dialog->parentWidget() != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
    const FocusReturn focus(dialog->parentWidget());
    dialog->show();
    const std::optional<int> code = co_await answered;
    focus.giveBackWhenGone(shown);
    if (shown) shown->deleteLater();
    co_return code;
}

} // namespace App
