#pragma once

// The coordinator's preview part: the edit as one player item, drawn from the export part's edits and look so that
// the preview shows the export's pictures, and the waveform and thumbnails the timeline draws.
//
// Main thread only; media is opened and decoded on the pool. The coroutines read what they need before they
// suspend and touch nothing of the part after.

#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

class QImage;

namespace Editor {

class EditorExport;
class EditorTimeline;

namespace EditorPlaybackComposition {
struct Result;
}

class EditorPreview {
public:
    EditorPreview(const EditorTimeline& timeline, const EditorExport& pictures);

    QCoro::Task<EditorPlaybackComposition::Result> makePlaybackItem(bool includeAudio);
    QCoro::Task<std::vector<double>> loadWaveformSamples(std::optional<int> targetCount);
    static std::vector<double> waveformHeights(const std::vector<double>& levels);
    QCoro::Task<std::optional<QImage>> clipThumbnail(std::optional<std::string> sourceID, double time,
                                                     double maxHeight);

private:
    const EditorTimeline& timeline_;
    const EditorExport& pictures_;
};

} // namespace Editor
