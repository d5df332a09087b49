#include "app/Common/WindowModalDialog.h"

#include "app/Common/FocusReturn.h"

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

} // namespace

QCoro::Task<std::optional<int>> WindowModalDialog::answer(QDialog* dialog) {
    QPointer<QDialog> shown(dialog);
    auto promise = std::make_shared<QPromise<std::optional<int>>>();
    promise->start();
    QFuture<std::optional<int>> answered = promise->future();
    // The future resumes this coroutine from the event loop, never inside the dialog's signal or its destructor,
    // where the dialog is still half way.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int code) { settle(promise, code); });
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
