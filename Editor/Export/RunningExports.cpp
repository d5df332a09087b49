#include "Editor/Export/RunningExports.h"

#include "Editor/Export/VideoExportCancellationToken.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Editor::RunningExports {
namespace {

struct Export {
    VideoExportCancellationToken* token; // kept alive by its hold
    std::filesystem::path file;
};

struct Held {
    std::mutex mutex;
    std::vector<Export> exports; // guarded by mutex
};

Held& held() {
    // Never destroyed: an export may still end on its own thread after the static objects have gone.
    static auto* const made = new Held;
    return *made;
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

bool writing(const std::filesystem::path& file) {
    const std::filesystem::path normal = file.lexically_normal();
    std::lock_guard lock(held().mutex);
    const auto& exports = held().exports;
    return std::any_of(exports.begin(), exports.end(), [&](const Export& each) { return each.file == normal; });
}

} // namespace Editor::RunningExports
