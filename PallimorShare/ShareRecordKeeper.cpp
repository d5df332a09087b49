#include "PallimorShare/ShareRecordKeeper.h"

#include "PallimorShare/ShareLog.h"
#include "Platform/foundation/Settled.h"
#include "Platform/foundation/WorkerPool.h"

#include <exception>

namespace PallimorShare {
namespace {

// One thread for every share record of the process: its queue is the order of the writes. Kept for the whole
// process, and so waited for by the teardown: a write still ending at quit ends before the store's locks go.
Platform::WorkerPool& recordsThread() {
    static auto& thread = Platform::WorkerPool::forProcess(1, Platform::WorkerPool::Priority::normal);
    return thread;
}

} // namespace

ShareRecordKeeper::Storage ShareRecordKeeper::inStore(Editor::ProjectStore store, std::string projectId) {
    std::string where = "project " + projectId + " in " + store.directory().string();
    auto read = [store, projectId] { return store.share(projectId); };
    auto write = [store, projectId](const Record& record) { store.updateShare(record, projectId); };
    return {std::move(read), std::move(write), std::move(where)};
}

QCoro::Task<ShareRecordKeeper> ShareRecordKeeper::open(Storage storage) {
    auto held = std::make_shared<Held>(Held{std::move(storage), std::nullopt});
    auto job = [read = held->storage.read] { return read(); };
    auto reading = recordsThread().run(std::move(job));
    held->record = co_await std::move(reading);
    co_return ShareRecordKeeper(std::move(held));
}

QCoro::Task<void> ShareRecordKeeper::write(Record record) { return writeHeld(held_, std::move(record)); }

QCoro::Task<void> ShareRecordKeeper::writeHeld(std::shared_ptr<Held> held, Record record) {
    auto job = [write = held->storage.write, record] { write(record); };
    auto writing = recordsThread().run(std::move(job));
    auto settling = Platform::settled(std::move(writing));
    auto written = co_await std::move(settling);
    if (written.error) {
        qCWarning(shareLog(), "the share record of %s could not be written: %s", held->storage.where.c_str(),
                  Platform::errorText(written.error).c_str());
        std::rethrow_exception(written.error);
    }
    held->record = std::move(record);
}

} // namespace PallimorShare
