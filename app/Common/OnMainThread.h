#pragma once

// Hands work from another thread (a recorder's queue, the sound server's thread) to the main thread, where it runs
// on `owner` unless the owner is gone by then.
//
// Call from any thread; `work` runs later on the main thread, never inside this call.

#include <QCoreApplication>
#include <QPointer>

#include <utility>

namespace App {

template <typename Owner, typename Work>
void onMainThread(QPointer<Owner> owner, Work work) {
    QMetaObject::invokeMethod(
        qApp,
        [owner, work = std::move(work)]() mutable {
            if (owner) work(*owner);
        },
        Qt::QueuedConnection);
}

} // namespace App
