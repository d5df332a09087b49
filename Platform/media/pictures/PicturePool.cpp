#include "Platform/media/pictures/PicturePool.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace Platform {

namespace {

// Rows start on a cache line, so the converters' vector loads never straddle two.
constexpr std::size_t pictureAlignment = 64;

struct FreePictureMemory {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using PictureMemory = std::unique_ptr<std::uint8_t[], FreePictureMemory>;

PictureMemory allocatePicture(std::size_t bytes) {
    std::size_t rounded = (bytes + pictureAlignment - 1) / pictureAlignment * pictureAlignment;
    return PictureMemory(static_cast<std::uint8_t*>(std::aligned_alloc(pictureAlignment, rounded)));
}

} // namespace

struct PicturePool::Shelf {
    struct Idle {
        std::size_t bytes = 0;
        PictureMemory memory;
    };

    // What a picture's last copy hands back: its memory, to the shelf it came from if that still exists.
    struct Lease {
        std::weak_ptr<Shelf> shelf;
        std::size_t bytes = 0;
        std::uint8_t* memory = nullptr;
    };

    std::mutex mutex;
    std::size_t kept = 0;   // guarded by mutex
    std::vector<Idle> idle; // guarded by mutex; the most recently returned last, its pages the likeliest warm

    PictureMemory take(std::size_t bytes) {
        {
            std::lock_guard lock(mutex);
            for (auto it = idle.rbegin(); it != idle.rend(); ++it)
                if (it->bytes == bytes) {
                    PictureMemory memory = std::move(it->memory);
                    idle.erase(std::next(it).base());
                    return memory;
                }
        }
        return allocatePicture(bytes);
    }

    void giveBack(std::size_t bytes, PictureMemory memory) {
        std::lock_guard lock(mutex);
        if (idle.size() >= kept) {
            if (kept == 0) return;
            idle.erase(idle.begin()); // the coldest goes
        }
        idle.push_back({bytes, std::move(memory)});
    }

    static void returnPicture(void* info) {
        std::unique_ptr<Lease> lease(static_cast<Lease*>(info));
        PictureMemory memory(lease->memory);
        if (auto shelf = lease->shelf.lock()) shelf->giveBack(lease->bytes, std::move(memory));
    }
};

PicturePool::PicturePool(std::size_t keptPictures) : shelf_(std::make_shared<Shelf>()) { shelf_->kept = keptPictures; }

PicturePool::~PicturePool() = default;

QImage PicturePool::take(QSize size, QImage::Format format) {
    if (size.isEmpty()) return {};
    auto bytesPerLine = std::size_t(size.width()) * 4;
    std::size_t bytes = bytesPerLine * std::size_t(size.height());
    PictureMemory memory = shelf_->take(bytes);
    if (!memory) return {};
    auto lease = std::make_unique<Shelf::Lease>(Shelf::Lease{shelf_, bytes, memory.get()});
    QImage picture(memory.get(), size.width(), size.height(), qsizetype(bytesPerLine), format, Shelf::returnPicture,
                   lease.get());
    if (picture.isNull()) return {};
    memory.release();
    lease.release();
    return picture;
}

void PicturePool::keep(std::size_t keptPictures) {
    std::vector<Shelf::Idle> freed; // freed outside the lock
    std::lock_guard lock(shelf_->mutex);
    shelf_->kept = keptPictures;
    while (shelf_->idle.size() > keptPictures) {
        freed.push_back(std::move(shelf_->idle.front()));
        shelf_->idle.erase(shelf_->idle.begin());
    }
}

} // namespace Platform
