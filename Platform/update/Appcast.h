#pragma once

// The update feed: an RSS 2.0 "appcast" whose items each announce one release in the customary appcast namespace
// (`xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"`):
//
//   <item>
//     <sparkle:version>1.2.0</sparkle:version>                       (or the enclosure's sparkle:version)
//     <sparkle:shortVersionString>1.2</sparkle:shortVersionString>   (optional: the version as shown)
//     <description>…</description>                                  (optional)
//     <enclosure url="https://…/pallimor_1.2.0_amd64.deb" length="48213504"
//                sparkle:edSignature="<base64>" sparkle:os="linux"/>
//   </item>
//
// An item meant for another system (`sparkle:os` other than "linux"), or one that lacks a well-formed version,
// a length or a signature, is left out rather than failing the whole feed. Pure functions, any thread.

#include "Platform/foundation/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

struct AppcastItem {
    std::string version;        // dotted numbers: what is compared and what the signature names
    std::string displayVersion; // the version as shown
    std::string description;
    std::string url;
    uint64_t length = 0;
    std::string edSignature;

    bool operator==(const AppcastItem&) const = default;
};

class AppcastError : public ErrorOf<AppcastError> {
public:
    using ErrorOf::ErrorOf;
};

struct Appcast {
    // The largest package an item may announce; a larger length is not believed.
    static constexpr uint64_t maximumPackageLength = uint64_t(4) << 30;

    // The usable items in feed order. Throws AppcastError when the text is not a well-formed RSS document.
    static std::vector<AppcastItem> parse(const std::string& xml);
    // The item with the highest version above `currentVersion`, if any.
    static std::optional<AppcastItem> newestAbove(const std::vector<AppcastItem>& items,
                                                  const std::string& currentVersion);

    // Dotted numbers ("1", "1.2.10"), each part at most nine digits.
    static bool isVersion(const std::string& text);
    // <0, 0 or >0 as a is older than, the same as or newer than b; missing parts count as 0 ("1.2" == "1.2.0").
    // Both must be versions.
    static int compareVersions(const std::string& a, const std::string& b);
};

} // namespace Platform
