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

    // The preview of the edit as one player item, built from the same edits and look as every export, so that it
    // shows the export's pictures; the media is opened on the thread pool and nothing of the result is kept. With
    // `includeAudio` false a timeline of the recording alone plays without sound. Throws
    // EditorError(nothingLoaded) and the composition's errors (such as an added source's missing file).
    QCoro::Task<EditorPlaybackComposition::Result> makePlaybackItem(bool includeAudio);
    // Bar heights of all the recording's sound: `targetCount` bars, or 100 a second (480 … 360,000) for none.
    // Read on a background thread; empty without a recording, for a count below 1 or an unreadable file.
    QCoro::Task<std::vector<double>> loadWaveformSamples(std::optional<int> targetCount = std::nullopt);
    // Linear levels as bar heights: linear in decibels from −50 dB (none) to −6 dB (full).
    static std::vector<double> waveformHeights(const std::vector<double>& levels);
    // One upright frame of the recording (none) or of an added video at a source time, at most `maxHeight` high
    // and four times as wide, decoded on a background thread. None without a recording, for an id no source has
    // or when no frame can be read.
    QCoro::Task<std::optional<QImage>> clipThumbnail(std::optional<std::string> sourceID, double time,
                                                     double maxHeight);

private:
    const EditorTimeline& timeline_;
    const EditorExport& pictures_;
};

} // namespace Editor
