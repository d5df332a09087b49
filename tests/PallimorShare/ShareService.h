#pragma once

// The cloud service and storage of a share, played by the loopback service: one reservation ("v1", link
// `link`), its presign refresh, storage that takes every file, and a completion that reports the video ready.
// `makeUploader` builds the product's own uploader against it, logging into `logs`.

#include "PallimorCloud/Service/PallimorAPI.h"
#include "PallimorCloud/Uploads/PendingUploadStore.h"
#include "PallimorCloud/Uploads/Uploader.h"
#include "PallimorShare/ShareUploader.h"
#include "tests/support/LoopbackHttpService.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ShareTests {

using Reply = TestSupport::LoopbackHttpService::Reply;

struct ShareService {
    static constexpr const char* link = "https://share.example/abc";

    explicit ShareService(std::filesystem::path pendingFolder) : pending(std::move(pendingFolder)) {
        auto base = http.baseURL();
        nlohmann::json addresses = {{"video_id", "v1"},
                                    {"slug", "abc"},
                                    {"share_url", link},
                                    {"put_video_url", base + "/store/video?sig=v"},
                                    {"put_thumb_url", base + "/store/thumb?sig=t"},
                                    {"put_captions_url", base + "/store/captions?sig=c"}};
        http.answer("POST", "/api/uploads", Reply::json(200, addresses.dump()));
        addresses["video_present"] = true;
        addresses["thumb_present"] = true;
        http.answer("POST", "/api/uploads/v1/presign", Reply::json(200, addresses.dump()));
        for (const char* path : {"/store/video", "/store/thumb", "/store/captions"})
            http.answer("PUT", path, Reply::json(200, ""));
        http.answer("POST", "/api/videos/v1/complete",
                    Reply::json(200, R"({"video_id":"v1","slug":"abc","status":"ready"})"));
    }

    PallimorShare::ShareUploader::MakeUploader makeUploader() {
        return PallimorShare::ShareUploader::immediate([this](PallimorShare::ShareUploader::Progress progress) {
            auto api =
                std::make_shared<PallimorCloud::PallimorAPI>("tok", QUrl(QString::fromStdString(http.baseURL())));
            auto log = [this](const std::string& line) {
                std::lock_guard lock(mutex);
                logs.push_back(line);
            };
            return PallimorCloud::Uploader(api, pending, std::make_shared<PallimorCloud::URLSessionUploadTransport>(),
                                           {}, log, std::move(progress));
        });
    }

    size_t count(const std::string& method, const std::string& path) const {
        return http.requests(method, path).size();
    }

    TestSupport::LoopbackHttpService http;
    PallimorCloud::PendingUploadStore pending;
    std::mutex mutex;
    std::vector<std::string> logs;
};

} // namespace ShareTests
