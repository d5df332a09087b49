#include "Editor/Session/ProjectAutosave.h"

#include <QCoroFuture>
#include <QPointer>

#include <exception>

namespace Editor {
namespace {

std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown error";
    }
}

} // namespace

ProjectAutosaveCoordinator::ProjectAutosaveCoordinator(std::chrono::nanoseconds debounce, SaveHandler saveHandler,
                                                       StatusHandler statusHandler, QObject* parent)
    : QObject(parent), saveHandler_(std::move(saveHandler)), statusHandler_(std::move(statusHandler)) {
    debounceTimer_.setSingleShot(true);
    // A coarse timer may fire up to 5% early; the interval is the promise that edits have paused.
    debounceTimer_.setTimerType(Qt::PreciseTimer);
    debounceTimer_.setInterval(std::chrono::ceil<std::chrono::milliseconds>(debounce));
    connect(&debounceTimer_, &QTimer::timeout, this, &ProjectAutosaveCoordinator::startSaveLoop);
}

void ProjectAutosaveCoordinator::installHandlers(SaveHandler save, StatusHandler status) {
    saveHandler_ = std::move(save);
    statusHandler_ = std::move(status);
}

void ProjectAutosaveCoordinator::schedule(std::optional<ProjectAutosaveSnapshot> snapshot) {
    if (!snapshot) return;
    latestSnapshot_ = std::move(snapshot);
    if (latestSnapshot_ == lastSavedSnapshot_) return cancelPendingSave();
    if (isSaving_) {
        needsSaveAfterCurrent_ = true;
        return;
    }
    debounceTimer_.start();
}

void ProjectAutosaveCoordinator::markSaved(std::optional<ProjectAutosaveSnapshot> snapshot) {
    cancelPendingSave();
    latestSnapshot_ = snapshot;
    lastSavedSnapshot_ = std::move(snapshot);
    needsSaveAfterCurrent_ = false;
}

QCoro::Task<bool> ProjectAutosaveCoordinator::flush(std::optional<ProjectAutosaveSnapshot> snapshot) {
    if (snapshot) latestSnapshot_ = std::move(snapshot);
    cancelPendingSave();
    QPointer<ProjectAutosaveCoordinator> self(this);
    if (!isSaving_) {
        auto loop = saveLatestSnapshot();
        co_await std::move(loop);
    } else {
        needsSaveAfterCurrent_ = true;
        auto waiter = std::make_shared<QPromise<void>>();
        waiter->start();
        saveCompletionWaiters_.push_back(waiter);
        QFuture<void> loopEnded = waiter->future();
        waiter.reset(); // the coordinator owns it now; destroying the coordinator cancels it
        co_await loopEnded;
    }
    if (!self) co_return false;
    co_return latestSnapshot_ == lastSavedSnapshot_;
}

void ProjectAutosaveCoordinator::cancelPendingSave() { debounceTimer_.stop(); }

void ProjectAutosaveCoordinator::startSaveLoop() {
    // Nobody awaits the loop: it keeps what it needs and checks that the coordinator still exists.
    saveLatestSnapshot();
}

QCoro::Task<void> ProjectAutosaveCoordinator::saveLatestSnapshot() {
    if (isSaving_) {
        needsSaveAfterCurrent_ = true;
        co_return;
    }
    if (!saveHandler_) co_return;
    isSaving_ = true;
    needsSaveAfterCurrent_ = false;
    QPointer<ProjectAutosaveCoordinator> self(this);
    while (latestSnapshot_ && latestSnapshot_ != lastSavedSnapshot_) {
        ProjectAutosaveSnapshot taken = *latestSnapshot_;
        SaveHandler handler = saveHandler_; // a handler replaced during the save must stay alive until it ends
        report(ProjectAutosaveStatus::saving());
        std::exception_ptr failure;
        try {
            auto saving = handler(taken);
            co_await std::move(saving);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) co_return;
        if (!failure) {
            lastSavedSnapshot_ = std::move(taken);
            report(ProjectAutosaveStatus::saved());
        } else {
            report(ProjectAutosaveStatus::failed(describe(failure)));
        }
        if (!needsSaveAfterCurrent_ || !saveHandler_) break;
        needsSaveAfterCurrent_ = false;
    }
    isSaving_ = false;
    wakeWaiters();
}

void ProjectAutosaveCoordinator::report(const ProjectAutosaveStatus& status) {
    status_ = status;
    if (statusHandler_) statusHandler_(status);
    emit statusChanged(status);
}

void ProjectAutosaveCoordinator::wakeWaiters() {
    auto waiters = std::move(saveCompletionWaiters_);
    saveCompletionWaiters_.clear();
    for (auto& waiter : waiters) waiter->finish();
}

} // namespace Editor
