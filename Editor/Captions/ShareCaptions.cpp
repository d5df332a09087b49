#include "Editor/Captions/ShareCaptions.h"

#include "Editor/Captions/CaptionWebVTT.h"
#include "Platform/files/FileWriting.h"

#include <map>

namespace Editor::ShareCaptions {

std::string language(const TimelineCaptions& captions) {
    std::map<std::string, std::size_t> words;
    for (const TimelineTranscript& transcript : captions.transcripts)
        words[transcript.language] += transcript.words.size();
    std::string best = "en-US";
    std::size_t most = 0;
    bool any = false;
    for (const auto& [tag, count] : words) {
        if (any && count <= most) continue;
        best = tag;
        most = count;
        any = true;
    }
    return best;
}

std::optional<std::string> write(const std::filesystem::path& url, const std::vector<CaptionBlock>& blocks,
                                 const TimelineCaptions& captions) {
    if (!captions.on || blocks.empty()) return std::nullopt;
    Platform::writeAtomically(url, CaptionWebVTT::make(blocks, captions.style));
    return language(captions);
}

} // namespace Editor::ShareCaptions
