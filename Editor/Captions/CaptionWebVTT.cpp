#include "Editor/Captions/CaptionWebVTT.h"

#include "Editor/Foundation/CaptionText.h"
#include "Editor/Foundation/CaptionTime.h"

#include <fmt/format.h>

#include <algorithm>

namespace Editor::CaptionWebVTT {
namespace {

std::string escaped(const std::string& text) {
    std::string result;
    for (char c : CaptionText::singleLine(text)) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        default:
            result += c;
        }
    }
    return result;
}

// The cue's text lines, each later word after the first that starts strictly inside the cue and strictly after the
// previous tag carrying a tag of its start.
std::string cueText(const CaptionBlock& block, double start, double end) {
    std::string text;
    double last = start;
    for (std::size_t l = 0; l < block.lines.size(); ++l) {
        if (l > 0) text += '\n';
        const auto& line = block.lines[l];
        std::string lineText;
        for (int64_t w = line.lower; w < line.upper; ++w) {
            if (w > line.lower) lineText += ' ';
            double t = CaptionTime::roundedToMilliseconds(block.words[std::size_t(w)].start);
            if (w > 0 && last < t && t < end) {
                lineText += '<' + timestamp(t) + '>';
                last = t;
            }
            lineText += escaped(block.words[std::size_t(w)].text);
        }
        // An empty line would end the cue: a line of words without text (possible in a cache file) keeps a space.
        text += lineText.empty() ? std::string(" ") : lineText;
    }
    return text;
}

} // namespace

std::string make(const std::vector<CaptionBlock>& blocks, TimelineCaptionStyle style) {
    std::string output = "WEBVTT\n\nNOTE pallimor-style ";
    output += rawValue(style);
    output += '\n';
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        double start = blocks[i].start;
        double end = i + 1 < blocks.size() ? std::min(blocks[i].end, blocks[i + 1].start) : blocks[i].end;
        if (!(start < end)) continue;
        output += fmt::format("\n{}\n{} --> {}\n", i + 1, timestamp(start), timestamp(end));
        output += cueText(blocks[i], start, end);
        output += '\n';
    }
    return output;
}

std::string timestamp(double seconds) {
    int64_t ms = std::max<int64_t>(CaptionTime::milliseconds(seconds), 0);
    return fmt::format("{:02}:{:02}:{:02}.{:03}", ms / 3'600'000, ms / 60'000 % 60, ms / 1'000 % 60, ms % 1'000);
}

} // namespace Editor::CaptionWebVTT
