#pragma once

// The model behind the prompt that lists interrupted takes and lets the user keep or discard each one. It holds
// no user-facing text: the view that presents the rows owns the labels.

#include "CaptureEngine/Movie/RecoveryService.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace CaptureEngine {

// One row: a playable interrupted take with the facts the row shows. A snapshot that does not follow later
// changes of the files.
struct RecoveryItem {
    struct PixelSize {
        double width = 0;
        double height = 0;
        bool operator==(const PixelSize&) const = default;
    };

    RecoveryService::RecoverableRecording recording;
    double duration = 0; // seconds, from the playable status
    std::optional<Platform::Date> startedAt;
    std::optional<int64_t> sizeBytes;   // of the screen video file
    std::optional<PixelSize> pixelSize; // of the first video track as stored, not turned upright
    std::optional<QImage> poster;

    bool operator==(const RecoveryItem&) const = default;
};

namespace RecoveryPromptBuilder {

// A picture for a take's row; called on a pool thread, so it must not touch widgets.
using PosterFunction = std::function<std::optional<QImage>(const std::filesystem::path& screenVideo)>;

// One row per playable take, in the order given (unsalvageable takes are left out). Runs on the thread pool,
// one take after another; `poster` is called there once per playable take and dropped when the rows are built.
QCoro::Task<std::vector<RecoveryItem>> items(std::vector<RecoveryService::RecoverableRecording> recordings,
                                             PosterFunction poster);
// The same on the calling thread; it opens and decodes movies, so never on the main thread.
std::vector<RecoveryItem> itemsBlocking(const std::vector<RecoveryService::RecoverableRecording>& recordings,
                                        const PosterFunction& poster);

// A frame from 1.0 s to 3.0 s into the movie, upright; absent when none can be decoded. Blocks.
std::optional<QImage> defaultPoster(const std::filesystem::path& screenVideo);
// Absent when the file's size cannot be read.
std::optional<int64_t> fileSize(const std::filesystem::path& file);
// The stored size of the first video track; absent when the movie cannot be read, has no video track or gives
// 0 by 0. Runs on the thread pool.
QCoro::Task<std::optional<RecoveryItem::PixelSize>> pixelSize(std::filesystem::path movie);
std::optional<RecoveryItem::PixelSize> pixelSizeBlocking(const std::filesystem::path& movie);

} // namespace RecoveryPromptBuilder

// Carries out the user's answer. Deletion failures are skipped; `service` is not consulted.
namespace RecoveryResolution {

// Deletes every item's marker, in order; the takes' other files stay.
void keepAll(const std::vector<RecoveryItem>& items, const RecoveryService& service);
// Item i is kept (marker deleted) when `keep` has no entry i or it is true; discarded (every file deleted) when
// it is false and the user confirmed; left alone, marker included, when it is false without confirmation.
void apply(const std::vector<RecoveryItem>& items, const std::vector<bool>& keep, bool confirmed,
           const RecoveryService& service);

} // namespace RecoveryResolution

} // namespace CaptureEngine
