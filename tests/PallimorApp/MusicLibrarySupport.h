#pragma once

// A music catalog on the loopback service, a model over it, and an editor that records what the model asks of it.

#include "app/Editor/Sound/MusicLibraryModel.h"

#include "tests/support/LoopbackHttpService.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"
#include "tests/support/ToneWav.h"

#include <memory>
#include <string>
#include <vector>

namespace MusicLibraryTest {

// Three songs: two calm ones (one of them with a preview file) and an upbeat one.
inline const char* catalogBody() {
    return R"({"tracks":[
        {"id":"piano-dreams","title":"Piano Dreams","artist":"Ada","duration":94.6,"moods":["calm","dreamy"],
         "genres":["piano"],"file":"calm/piano-dreams.wav","preview":"previews/piano-dreams.wav"},
        {"id":"night-drive","title":"Night Drive","duration":30,"moods":["calm"],"file":"calm/night-drive.wav"},
        {"id":"sunny-day","title":"Sunny Day","artist":"Bo","duration":61,"moods":["upbeat"],
         "file":"up/sunny-day.wav"}]})";
}

struct FakeEditor : App::MusicLibraryEditor {
    bool alive = true;
    bool playing = false;
    int toggles = 0;
    bool accepts = true;
    std::optional<std::string> error;
    std::optional<std::string> importing;
    bool showsMusicLibrary = true;
    std::vector<std::pair<std::filesystem::path, std::string>> added;

    bool exists() const override { return alive; }
    bool isPlaying() const override { return playing; }
    void togglePlay() override {
        ++toggles;
        playing = !playing;
    }
    QCoro::Task<bool> addMusicNow(std::filesystem::path url, std::string displayName, bool) override {
        if (accepts) added.emplace_back(url, displayName);
        co_return accepts;
    }
    std::optional<std::string> addClipError() const override { return error; }
    void setShowsMusicLibrary(bool shows) override { showsMusicLibrary = shows; }
    std::optional<std::string> addingAudioName() const override { return importing; }
};

inline TestSupport::LoopbackHttpService::Reply song(double seconds) {
    TestSupport::LoopbackHttpService::Reply reply;
    reply.body = TestSupport::toneWav(seconds);
    reply.contentType = "audio/wav";
    return reply;
}

struct Library {
    TestSupport::LoopbackHttpService service;
    TestSupport::TempDir support;
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>();
    std::unique_ptr<App::MusicLibraryModel> model;

    explicit Library(std::shared_ptr<App::MusicLibraryEditor> link = nullptr) {
        service.answer("GET", "/api/music/catalog", TestSupport::LoopbackHttpService::Reply::json(200, catalogBody()));
        service.answer("GET", "/api/music/files/previews/piano-dreams.wav", song(2));
        service.answer("GET", "/api/music/files/calm/night-drive.wav", song(1));
        service.answer("GET", "/api/music/files/calm/piano-dreams.wav", song(1));
        service.answer("GET", "/api/music/files/up/sunny-day.wav", song(1));
        PallimorCloud::MusicLibraryClient client(service.baseURL(), cache(), Platform::HttpClient::shared());
        model = std::make_unique<App::MusicLibraryModel>(link ? link : editor, std::move(client));
    }
    std::filesystem::path cache() const { return support.path() / "music-cache"; }
    PallimorCloud::LibraryTrack track(const std::string& id) const {
        for (const auto& each : model->tracks()) {
            if (each.id == id) return each;
        }
        throw std::runtime_error("no track " + id);
    }
};

// How long a test waits for the model: the catalog and songs come over the loopback service.
inline constexpr int libraryDeadlineMs = 20'000;

inline std::vector<std::string> ids(const std::vector<PallimorCloud::LibraryTrack>& tracks) {
    std::vector<std::string> out;
    for (const auto& each : tracks) out.push_back(each.id);
    return out;
}

} // namespace MusicLibraryTest
