#include "TimelineTestSupport.h"

#include "Editor/Timeline/TimelineJsonReader.h"

#include <nlohmann/json.hpp>

namespace TimelineTest {

TimelineEditSnapshot readSnapshot(const std::string& text) {
    Platform::json document = Platform::parseJson(text);
    return Editor::TimelineJson::readSnapshot(Platform::JsonReader(document));
}

} // namespace TimelineTest
