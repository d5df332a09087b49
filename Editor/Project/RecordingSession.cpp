#include "Editor/Project/RecordingSession.h"

#include "Editor/Foundation/JsonOptionals.h"

namespace Editor {

RecordingSession RecordingSession::fromJson(const Platform::JsonReader& reader) {
    RecordingSession session;
    session.screenVideoPath = reader.string("screenVideoPath");
    session.facecamVideoPath = reader.optionalString("facecamVideoPath");
    session.facecamOffsetMs = reader.optionalInteger("facecamOffsetMs");
    if (auto settings = reader.optional("facecamSettings"))
        session.facecamSettings = FacecamSettings::fromJson(*settings);
    session.sourceName = reader.optionalString("sourceName");
    session.showCursorOverlay = reader.boolean("showCursorOverlay");
    session.cursorTelemetryPath = reader.optionalString("cursorTelemetryPath");
    return session;
}

Platform::json RecordingSession::toJson() const {
    Platform::json object = {{"screenVideoPath", screenVideoPath}, {"showCursorOverlay", showCursorOverlay}};
    putIfPresent(object, "facecamVideoPath", facecamVideoPath);
    putIfPresent(object, "facecamOffsetMs", facecamOffsetMs);
    if (facecamSettings) object["facecamSettings"] = facecamSettings->toJson();
    putIfPresent(object, "sourceName", sourceName);
    putIfPresent(object, "cursorTelemetryPath", cursorTelemetryPath);
    return object;
}

} // namespace Editor
