#pragma once

// What the music library's model asks of its editor window: the five members it uses, and the one the panel reads.
// An implementation holds its window's model weakly: once the window has gone, `exists` is false, the library's
// adds do nothing and its previews leave playback alone.

#include <QCoroTask>

#include <filesystem>
#include <optional>
#include <string>

namespace App {

class MusicLibraryEditor {
public:
    virtual ~MusicLibraryEditor() = default;

    virtual bool exists() const = 0;
    virtual bool isPlaying() const = 0;
    virtual void togglePlay() = 0;
    // Imports the song onto the music row; true when it was added. A refusal without a reason (not ready, or another
    // audio import running) gives false and leaves `addClipError` unset. Main thread.
    virtual QCoro::Task<bool> addMusicNow(std::filesystem::path url, std::string displayName, bool opensAudioPanel) = 0;
    virtual std::optional<std::string> addClipError() const = 0;
    virtual void setShowsMusicLibrary(bool shows) = 0;
    // The name of the audio file being imported, if any: while set, the panel offers no add.
    virtual std::optional<std::string> addingAudioName() const = 0;
};

} // namespace App
