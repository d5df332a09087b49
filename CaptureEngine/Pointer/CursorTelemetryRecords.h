#pragma once

// The raw records of one take's pointer telemetry, kept on disk as they come rather than in memory: an hour's
// take samples the pointer 216 000 times. Records go to nameless files (nothing is left behind however the
// process ends) a batch at a time, so memory holds at most a batch of each kind whatever the take's length;
// reading them back walks the files a batch at a time too.
//
// A failed write (a full disk) is kept as the records' error and every later record is dropped; the telemetry is
// then lost, never the take. Not thread-safe: the telemetry log confines it to the recorder's queue.

#include "Platform/files/FileWriting.h"
#include "Platform/foundation/Geometry.h"
#include "Platform/foundation/MediaTime.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace CaptureEngine {

class CursorTelemetryRecords {
public:
    struct Sample {
        Platform::MediaTime time; // recording time
        Platform::Point point;    // global top-left
        Platform::Rect region;    // global top-left, where the region was at this sample
    };
    struct Click {
        Platform::MediaTime time;
        Platform::Point point;
        Platform::Rect region;
        std::string button; // "left" or "right"
        int64_t clickCount = 1;
    };

    // How many records of a kind wait in memory before they are written.
    static constexpr std::size_t batchSize = 256;

    // Records kept in `folder` (the take's own, so an hour's records never fill a temporary folder that lives in
    // memory); each file is made with its first batch. An empty folder means the temporary folder.
    explicit CursorTelemetryRecords(std::filesystem::path folder = {});

    void append(const Sample& sample);
    void append(const Click& click);

    int64_t sampleCount() const { return samples_.count; }
    int64_t clickCount() const { return clicks_.count; }
    // Records waiting in memory for their batch to be written.
    std::size_t pendingCount() const { return samples_.pending.size() + clicks_.pending.size(); }
    // Bytes of records written to the files so far.
    int64_t bytesOnDisk() const;
    // Why records were lost, once a write failed.
    const std::optional<std::string>& error() const { return error_; }

    // Every record in the order it was appended. Throws Platform::FileError when a file cannot be read.
    void forEachSample(const std::function<void(const Sample&)>& visit) const;
    void forEachClick(const std::function<void(const Click&)>& visit) const;

private:
    // A click as stored: of fixed size, like a sample.
    struct StoredClick {
        Platform::MediaTime time;
        Platform::Point point;
        Platform::Rect region;
        int64_t clickCount = 1;
        bool right = false;
    };

    template <typename Record>
    struct File {
        Platform::UniqueFd fd;
        std::vector<Record> pending;
        int64_t count = 0;   // appended, written or pending
        int64_t written = 0; // in the file
    };

    template <typename Record>
    void append(File<Record>& file, const Record& record);
    template <typename Record>
    void write(File<Record>& file);
    template <typename Record>
    void forEach(const File<Record>& file, const std::function<void(const Record&)>& visit) const;

    std::filesystem::path folder_;
    File<Sample> samples_;
    File<StoredClick> clicks_;
    std::optional<std::string> error_;
};

} // namespace CaptureEngine
