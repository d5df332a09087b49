#pragma once

// One project's share record as the share controller holds it, so that nothing the user does waits on the disk.
//
// The record is read once on the share records' own thread when the keeper opens, and kept in memory: the main
// thread answers every question from it. Each change is written on that same single thread, in the order the
// changes were asked for, so a later write never lands before an earlier one (a keeper opened afterwards, in
// another editor window, reads after them too). The memory follows the store: a change is held once its write
// succeeded; a failed write leaves the held record as it was, logs one warning that names the record, where it
// lives and why, and fails the awaiting caller with the storage's own error.
//
// Main thread. The storage's functions run on the share records' thread only.

#include "Editor/Project/ProjectShareRecord.h"
#include "Editor/Project/ProjectStore.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace PallimorShare {

class ShareRecordKeeper {
public:
    using Record = Editor::ProjectShareRecord;

    // Where the record lives. Both functions block.
    struct Storage {
        // Nothing when the project has no readable document. Throws when the store cannot be read at all.
        std::function<std::optional<Record>()> read;
        // Throws when the record cannot be stored (the store refuses it, or the disk does).
        std::function<void(const Record&)> write;
        // For a log line: which record, and where it is kept.
        std::string where;
    };

    // The record of `projectId` in `store`.
    static Storage inStore(Editor::ProjectStore store, std::string projectId);

    // Reads the record on the share records' thread. Throws the storage's read failure.
    static QCoro::Task<ShareRecordKeeper> open(Storage storage);

    const std::optional<Record>& record() const { return held_->record; }

    // Writes `record` after every write asked for before it. The keeper may go before the write ends; the write
    // still runs to its end.
    QCoro::Task<void> write(Record record);

private:
    struct Held {
        Storage storage;
        std::optional<Record> record;
    };

    explicit ShareRecordKeeper(std::shared_ptr<Held> held) : held_(std::move(held)) {}
    static QCoro::Task<void> writeHeld(std::shared_ptr<Held> held, Record record);

    std::shared_ptr<Held> held_;
};

} // namespace PallimorShare
