#include "Editor/Media/AddClipError.h"

#include "Platform/foundation/ElidedName.h"

namespace Editor {

std::string AddClipError::text(Kind kind, const std::string& fileName, const std::string& reason) {
    const std::string name = Platform::elidedName(fileName);
    switch (kind) {
    case Kind::unsupportedType:
        return "“" + name + "” can't be added. Pallimor adds MP4, MOV and M4V videos.";
    case Kind::unreadable:
        return "“" + name + "” can't be added: it has no video this computer can play.";
    case Kind::notEnoughSpace:
        return "There isn't enough free disk space to add “" + name + "”. Free some space and try again.";
    case Kind::copyFailed:
        return "“" + name + "” couldn't be copied into the project: " + reason;
    case Kind::oversizeMovie:
        return "“" + name + "” can't be added: its movie is " + reason;
    case Kind::unsupportedAudioType:
        return "“" + name + "” can't be added. Pallimor adds MP3, M4A, WAV and AAC audio.";
    case Kind::unreadableAudio:
        return "“" + name + "” can't be added: it has no sound this computer can play.";
    case Kind::nothingLoaded:
        break;
    }
    return "Open a recording before adding a clip.";
}

} // namespace Editor
