// The music catalog's answer, decoded as the music library decodes it, then searched and placed in the cache as
// the picker does. A track the decoder keeps must never name a file outside the cache.

#include "PallimorCloud/Music/MusicLibraryClient.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const PallimorCloud::MusicLibraryClient client("https://pallimor.app", "/cache/music", nullptr);
    auto tracks = PallimorCloud::MusicLibraryClient::decodeTracks(Fuzz::text(data, size));
    for (const auto& track : tracks) {
        auto place = client.cachePath(track).lexically_normal();
        if (place.parent_path().parent_path() != client.cacheDirectory())
            Fuzz::fail("a kept track is cached outside its folder: " + place.string());
        client.streamURL(track);
        client.fileURL(track);
    }
    auto moods = PallimorCloud::MusicLibraryClient::moods(tracks);
    PallimorCloud::MusicLibraryClient::search(tracks, "a b",
                                              moods.empty() ? std::nullopt : std::optional<std::string>(moods.front()));
    return 0;
}
