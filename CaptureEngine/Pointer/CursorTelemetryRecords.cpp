#include "CaptureEngine/Pointer/CursorTelemetryRecords.h"

#include "Platform/files/NamelessFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <type_traits>

namespace CaptureEngine {

using Platform::FileError;

CursorTelemetryRecords::CursorTelemetryRecords(std::filesystem::path folder)
    : folder_(folder.empty() ? std::filesystem::temp_directory_path() : std::move(folder)) {}

void CursorTelemetryRecords::append(const Sample& sample) { append(samples_, sample); }

void CursorTelemetryRecords::append(const Click& click) {
    append(clicks_, StoredClick{click.time, click.point, click.region, click.clickCount, click.button == "right"});
}

int64_t CursorTelemetryRecords::bytesOnDisk() const {
    return samples_.written * int64_t(sizeof(Sample)) + clicks_.written * int64_t(sizeof(StoredClick));
}

template <typename Record>
void CursorTelemetryRecords::append(File<Record>& file, const Record& record) {
    static_assert(std::is_trivially_copyable_v<Record>, "records are stored as their bytes");
    if (error_) return;
    file.pending.push_back(record);
    ++file.count;
    if (file.pending.size() < batchSize) return;
    try {
        write(file);
    } catch (const FileError& failure) {
        error_ = failure.what();
        file.pending.clear();
        file.pending.shrink_to_fit();
    }
}

template <typename Record>
void CursorTelemetryRecords::write(File<Record>& file) {
    if (!file.fd) file.fd = Platform::createNameless(folder_);
    const auto* bytes = reinterpret_cast<const char*>(file.pending.data());
    const std::size_t length = file.pending.size() * sizeof(Record);
    const off_t start = off_t(file.written) * off_t(sizeof(Record));
    for (std::size_t done = 0; done < length;) {
        const ssize_t wrote = ::pwrite(file.fd.get(), bytes + done, length - done, start + off_t(done));
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote < 0) throw FileError("write the cursor records in", folder_, errno);
        done += std::size_t(wrote);
    }
    file.written += int64_t(file.pending.size());
    file.pending.clear();
}

template <typename Record>
void CursorTelemetryRecords::forEach(const File<Record>& file, const std::function<void(const Record&)>& visit) const {
    std::vector<Record> batch(batchSize);
    for (int64_t index = 0; index < file.written;) {
        const std::size_t wanted = std::size_t(std::min<int64_t>(int64_t(batchSize), file.written - index));
        auto* bytes = reinterpret_cast<char*>(batch.data());
        const std::size_t length = wanted * sizeof(Record);
        const off_t start = off_t(index) * off_t(sizeof(Record));
        for (std::size_t done = 0; done < length;) {
            const ssize_t got = ::pread(file.fd.get(), bytes + done, length - done, start + off_t(done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw FileError("read the cursor records in", folder_, errno);
            if (got == 0) throw FileError("read the cursor records in", folder_, ENODATA);
            done += std::size_t(got);
        }
        for (std::size_t i = 0; i < wanted; ++i) visit(batch[i]);
        index += int64_t(wanted);
    }
    for (const Record& record : file.pending) visit(record);
}

void CursorTelemetryRecords::forEachSample(const std::function<void(const Sample&)>& visit) const {
    forEach(samples_, visit);
}

void CursorTelemetryRecords::forEachClick(const std::function<void(const Click&)>& visit) const {
    forEach<StoredClick>(clicks_, [&](const StoredClick& stored) {
        visit({stored.time, stored.point, stored.region, stored.right ? "right" : "left", stored.clickCount});
    });
}

} // namespace CaptureEngine
