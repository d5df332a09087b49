#include "Editor/Export/RunningExports.h"

#include "Editor/Export/VideoExportCancellationToken.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Editor::RunningExports {
namespace {

struct Held {
    std::mutex mutex;
    std::vector<VideoExportCancellationToken*> tokens; // guarded by mutex; each kept alive by its hold
};

Held& held() {
    // Never destroyed: an export may still end on its own thread after the static objects have gone.
    static auto* const made = new Held;
    return *made;
}

} // namespace

Hold::Hold(std::shared_ptr<VideoExportCancellationToken> token) : token_(std::move(token)) {
    std::lock_guard lock(held().mutex);
    held().tokens.push_back(token_.get());
}

Hold::~Hold() {
    std::lock_guard lock(held().mutex);
    auto& tokens = held().tokens;
    tokens.erase(std::find(tokens.begin(), tokens.end(), token_.get()));
}

void cancelAll() {
    std::lock_guard lock(held().mutex);
    for (auto* token : held().tokens) token->cancel();
}

} // namespace Editor::RunningExports
