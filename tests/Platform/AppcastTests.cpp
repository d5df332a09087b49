#include "Platform/update/Appcast.h"

#include <gtest/gtest.h>

#include <string>

using Platform::Appcast;
using Platform::AppcastItem;

namespace {

std::string feed(const std::string& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel><title>Pallimor</title>)" +
           items + "</channel></rss>";
}

std::string item(const std::string& version) {
    return "<item><sparkle:version>" + version + R"(</sparkle:version><enclosure url="https://pallimor.app/p.deb" )" +
           R"(length="1000" sparkle:edSignature="c2ln"/></item>)";
}

TEST(Appcast, ReadsTheUsableItemsOfAFeed) {
    auto text = feed(R"(
    <item>
      <sparkle:version>1.2.0</sparkle:version>
      <sparkle:shortVersionString>1.2</sparkle:shortVersionString>
      <description><![CDATA[<p>Fixes</p>]]></description>
      <enclosure url="https://pallimor.app/pallimor_1.2.0.deb" length="1000" sparkle:edSignature="c2ln"
                 sparkle:os="linux"/>
    </item>
    <item><enclosure url="https://x/a.deb" length="5" sparkle:edSignature="c2ln" sparkle:os="macos"
                     sparkle:version="1.3.0"/></item>
    <item><enclosure sparkle:version="1.4.0" sparkle:edSignature="c2ln" length="7" url="https://x/b.deb"/></item>
    <item><sparkle:version>1.x</sparkle:version><enclosure url="https://x/c" length="5" sparkle:edSignature="c2ln"/></item>
    <item><sparkle:version>1.5</sparkle:version><enclosure url="https://x/d" length="5"/></item>
    <item><sparkle:version>1.6</sparkle:version><enclosure url="https://x/e" length="0" sparkle:edSignature="c2ln"/></item>
    <item><sparkle:version>1.7</sparkle:version><enclosure url="https://x/f" length="-5" sparkle:edSignature="c2ln"/></item>
    <item><sparkle:version>1.8</sparkle:version><enclosure url="https://x/g" length="99999999999" sparkle:edSignature="c2ln"/></item>
    <item><sparkle:version>1.9</sparkle:version></item>
    )");
    auto items = Appcast::parse(text);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0],
              (AppcastItem{"1.2.0", "1.2", "<p>Fixes</p>", "https://pallimor.app/pallimor_1.2.0.deb", 1000, "c2ln"}));
    // The enclosure may carry the version; no sparkle:os is for every system.
    EXPECT_EQ(items[1], (AppcastItem{"1.4.0", "1.4.0", "", "https://x/b.deb", 7, "c2ln"}));
}

TEST(Appcast, PicksTheNewestAboveTheRunningVersion) {
    auto items = Appcast::parse(feed(item("1.2.0") + item("1.10.0") + item("1.9.9")));
    EXPECT_EQ(Appcast::newestAbove(items, "1.0.0")->version, "1.10.0");
    EXPECT_EQ(Appcast::newestAbove(items, "1.10"), std::nullopt);
    EXPECT_EQ(Appcast::newestAbove(items, "2.0.0"), std::nullopt);
    EXPECT_EQ(Appcast::newestAbove({}, "1.0.0"), std::nullopt);
}

TEST(Appcast, RefusesWhatIsNoFeed) {
    for (const std::string text : {"", "not xml", "<html><body/></html>", "<rss><channel><item>"}) {
        EXPECT_THROW(Appcast::parse(text), Platform::AppcastError) << text;
    }
}

TEST(Appcast, VersionsCompareByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {{"1.0.0", "1.0.0", 0},  {"1.2", "1.2.0", 0}, {"1.10.0", "1.9.0", 1},
                          {"0.1.0", "1.0.0", -1}, {"2", "1.99.99", 1}, {"1.0.1", "1.0", 1}};
    for (const auto& c : cases) {
        auto order = Appcast::compareVersions(c.a, c.b);
        EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
    }
    for (const char* bad : {"", "1.", ".1", "1..2", "v1.2", "1.2-beta", "1.1234567890", " 1"}) {
        EXPECT_FALSE(Appcast::isVersion(bad)) << bad;
    }
}

} // namespace
