#include "TimelineTestSupport.h"

#include "ReadJson.h"

namespace TimelineTest {

TimelineEditSnapshot readSnapshot(const std::string& text) { return readJson<TimelineEditSnapshot>(text); }

} // namespace TimelineTest
