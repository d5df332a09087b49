#pragma once

// What the editor's inspector asks of its model: each control of each tab ends in one of these calls. An empty
// callback does nothing (the render mode leaves them all empty).

#include "Editor/Captions/CaptionBlock.h"
#include "Editor/Foundation/Geometry.h"
#include "Editor/Timeline/TimelineCaptions.h"
#include "Editor/Timeline/TimelineEnums.h"
#include "app/Editor/Model/EditorValueTypes.h"

#include <QUuid>

#include <functional>
#include <string>

namespace App {

struct EditorInspectorActions {
    std::function<void(EditorInspectorTab tab)> selectTab;

    // Zoom: the automatic zooms, and the selected zoom region.
    std::function<void(bool on)> setAutoZoomsOn;
    std::function<void(double amount)> setZoomAmount;
    std::function<void(double softness)> setZoomSoftness;
    std::function<void(bool follows)> setZoomFollowsCursor;
    std::function<void()> removeZoom;

    std::function<void(const std::string& name)> applyBackground;

    std::function<void(bool visible)> setCursorVisible;
    std::function<void(const std::string& style)> setCursorStyle;
    std::function<void(double size)> setCursorSize;

    // A normalized rectangle of the frame; clearing shows the whole frame again.
    std::function<void(const Editor::Rect& rect)> applyCrop;
    std::function<void()> clearCrop;

    std::function<void(const std::string& shape)> setFacecamShape;
    std::function<void(const std::string& anchor)> setFacecamAnchor;
    std::function<void(double percent)> setFacecamSizePercent;
    std::function<void(const QUuid& clipID, Editor::TimelineCameraLayout layout)> setClipCameraLayout;

    // Sound of the selected video clip.
    std::function<void(double volume)> setClipMicVolume;
    std::function<void(bool muted)> setClipMicMuted;
    std::function<void(double volume)> setClipSystemVolume;
    std::function<void(bool muted)> setClipSystemMuted;
    std::function<void(bool on)> setClipVoiceCleanup;
    // Sound of the selected voice or music clip.
    std::function<void(const QUuid& id, double volume)> setAudioClipVolume;
    std::function<void(const QUuid& id, bool muted)> setAudioClipMuted;
    std::function<void(const QUuid& id, bool on)> setAudioClipCleanup;
    std::function<void()> applySoundToAllClips;
    std::function<void()> fitSelectedMusicToVideo;

    std::function<void(bool on)> setCaptionsOn;
    std::function<void(Editor::TimelineCaptionStyle style)> setCaptionStyle;
    std::function<void(const Editor::CaptionBlock& block, const std::string& text)> editCaption;
};

} // namespace App
