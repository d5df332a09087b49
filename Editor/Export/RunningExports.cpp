#include "Editor/Export/RunningExports.h"

#include "Editor/Export/VideoExportCancellationToken.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace Editor::RunningExports {
namespace {

struct Export {
    VideoExportCancellationToken* token; // kept alive by its hold
    std::filesystem::path file;
};

struct Claimed {
    std::uint64_t id;
    std::filesystem::path file;
};

struct Held {
    std::mutex mutex;
    std::vector<Export> exports;   // guarded by mutex
    std::vector<Claimed> claims;   // guarded by mutex
    std::uint64_t lastClaimId = 0; // guarded by mutex
};

Held& held() {
    // Never destroyed: an export may still end on its own thread after the static objects have gone.
    static auto* const made = new Held;
    return *made;
}

// Whether an export under way writes `normal`; the caller holds the mutex.
bool writtenLocked(const std::filesystem::path& normal) {
    const auto& exports = held().exports;
    return std::any_of(exports.begin(), exports.end(), [&](const Export& each) { return each.file == normal; });
}

} // namespace

Hold::Hold(std::shared_ptr<VideoExportCancellationToken> token, std::filesystem::path file)
    : token_(std::move(token)), file_(std::move(file).lexically_normal()) {
    std::lock_guard lock(held().mutex);
    held().exports.push_back({token_.get(), file_});
}

Hold::~Hold() {
    std::lock_guard lock(held().mutex);
    auto& exports = held().exports;
    exports.erase(
        std::find_if(exports.begin(), exports.end(), [&](const Export& each) { return each.token == token_.get(); }));
}

void cancelAll() {
    std::lock_guard lock(held().mutex);
    for (const Export& each : held().exports) each.token->cancel();
}

Claim::Claim(Claim&& other) noexcept : id_(std::exchange(other.id_, 0)) {}

Claim& Claim::operator=(Claim&& other) noexcept {
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Claim::~Claim() { release(); }

void Claim::release() {
    if (id_ == 0) return;
    std::lock_guard lock(held().mutex);
    std::erase_if(held().claims, [&](const Claimed& each) { return each.id == id_; });
    id_ = 0;
}

std::optional<Claim> claim(const std::filesystem::path& file) {
    std::filesystem::path normal = file.lexically_normal();
    std::lock_guard lock(held().mutex);
    auto& claims = held().claims;
    if (writtenLocked(normal) ||
        std::any_of(claims.begin(), claims.end(), [&](const Claimed& each) { return each.file == normal; }))
        return std::nullopt;
    const std::uint64_t id = ++held().lastClaimId;
    claims.push_back({id, std::move(normal)});
    return Claim(id);
}

} // namespace Editor::RunningExports
