// The cloud service's answers to the JSON calls, decoded as the client decodes a 2xx body: the first byte picks
// the call, the rest is the body. The client turns a JsonError into its decoding error; anything else escaping
// would end the upload with an error the client does not know.

#include "PallimorCloud/Service/APIRecords.h"
#include "fuzz/FuzzSupport.h"

#include <nlohmann/json.hpp>

namespace {

template <typename Record>
void decode(const std::string& body) {
    try {
        Record::read(Platform::JsonReader::parse(body));
    } catch (const Platform::JsonError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::silenceQtLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string body = Fuzz::text(data + 1, size - 1);
    switch (data[0] % 4) {
    case 0:
        decode<PallimorCloud::Me>(body);
        break;
    case 1:
        decode<PallimorCloud::UploadReservation>(body);
        break;
    case 2:
        decode<PallimorCloud::RefreshResult>(body);
        break;
    default:
        decode<PallimorCloud::CompleteResult>(body);
        break;
    }
    return 0;
}
