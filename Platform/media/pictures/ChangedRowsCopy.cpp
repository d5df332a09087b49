#include "Platform/media/pictures/ChangedRowsCopy.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Platform {
namespace {

// What the conversion of a changed rectangle reads beyond it: chroma rows filter the two source rows above and below
// their own two, and chroma columns pair even and odd columns.
constexpr int rowMargin = 3;
constexpr int columnMargin = 2;

// A copy is worth making while it maps at most this share of a whole picture.
constexpr std::size_t wholeShare = 4;

// The changed rows widened by what their conversion reads, clipped to the frame; overlapping ones merged, so that
// each byte is copied once and the pages are counted in order.
std::vector<PixelChanges::Rows> readRows(const std::vector<PixelChanges::Rows>& changed, int width, int height) {
    std::vector<PixelChanges::Rows> read;
    for (const PixelChanges::Rows& rows : changed) {
        const int first = std::clamp(rows.first, 0, height), end = std::clamp(rows.end, 0, height);
        const int left = std::clamp(rows.left, 0, width), right = std::clamp(rows.right, 0, width);
        if (first >= end || left >= right) continue;
        read.push_back({std::max(0, first - rowMargin), std::min(height, end + rowMargin),
                        std::max(0, left - columnMargin), std::min(width, right + columnMargin)});
    }
    return PixelChanges::merged(std::move(read));
}

// The pages of a tightly packed frame that copying `rows` writes.
std::size_t pagesWritten(const std::vector<PixelChanges::Rows>& rows, std::size_t bytesPerRow, std::size_t page) {
    std::size_t pages = 0;
    std::size_t nextPage = 0; // the first page not counted yet
    for (const PixelChanges::Rows& range : rows) {
        for (int y = range.first; y < range.end; ++y) {
            const std::size_t begin = std::size_t(y) * bytesPerRow + std::size_t(range.left) * 4;
            const std::size_t end = std::size_t(y) * bytesPerRow + std::size_t(range.right) * 4;
            const std::size_t first = std::max(begin / page, nextPage), last = (end - 1) / page;
            if (last >= first) pages += last - first + 1;
            nextPage = std::max(nextPage, last + 1);
        }
    }
    return pages;
}

} // namespace

struct ChangedRowsCopy::Unmap {
    std::size_t length;
    void operator()(std::uint8_t* memory) const { munmap(memory, length); }
};

bool ChangedRowsCopy::isCopy(const PixelBuffer& frame) { return std::get_deleter<Unmap>(frame.bytes) != nullptr; }

ChangedRowsCopy ChangedRowsCopy::of(const PixelBuffer& frame) {
    if (!frame.isValid() || !frame.changes || isCopy(frame)) return {};
    const std::size_t bytesPerRow = std::size_t(frame.width) * 4;
    const std::size_t length = bytesPerRow * std::size_t(frame.height);
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::vector<PixelChanges::Rows> read = readRows(frame.changes->rows, frame.width, frame.height);
    const std::size_t bytes = pagesWritten(read, bytesPerRow, page) * page;
    if (bytes * wholeShare > length) return {};

    void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return {};
    // A few rows written must not bring in a huge page each.
    madvise(memory, length, MADV_NOHUGEPAGE);
    std::shared_ptr<std::uint8_t[]> copied(static_cast<std::uint8_t*>(memory), Unmap{length});
    PixelBuffer copy{frame.width, frame.height, int(bytesPerRow), std::move(copied), nullptr};
    for (const PixelChanges::Rows& range : read)
        for (int y = range.first; y < range.end; ++y)
            std::memcpy(copy.row(y) + std::size_t(range.left) * 4, frame.row(y) + std::size_t(range.left) * 4,
                        std::size_t(range.right - range.left) * 4);
    copy.changes = frame.changes;
    return {std::move(copy), bytes};
}

} // namespace Platform
