#include "Editor/Look/SerializableColor.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using Editor::SerializableColor;

TEST(SerializableColor, FromHexReadsTheLow24BitsAndNeverFails) {
    struct Case {
        const char* hex;
        int red, green, blue; // bytes
    };
    const Case cases[] = {
        {"#FFFFFF", 255, 255, 255},
        {" 1F2023\n", 0x1F, 0x20, 0x23},
        {"\u3000#00ff00\u2028", 0, 255, 0},    // Unicode white space is trimmed too
        {"0x10", 0, 0, 0x10},                  // the scanner's 0x prefix
        {"#abc", 0, 0x0A, 0xBC},               // no short form
        {"#80FF0000", 255, 0, 0},              // an alpha byte is just high bits
        {"#1F2023zz", 0x1F, 0x20, 0x23},       // digits up to the first other character
        {"123456789ABCDEF012", 255, 255, 255}, // too large for 64 bits: saturates
        {"##FFFFFF", 0, 0, 0},                 // only one "#" is dropped
        {"zz", 0, 0, 0},
        {"0x", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SerializableColor::fromHex(c.hex, 0.5),
                  (SerializableColor{c.red / 255.0, c.green / 255.0, c.blue / 255.0, 0.5}))
            << '"' << c.hex << '"';
    }
}

TEST(SerializableColor, JsonFormIsStrict) {
    const SerializableColor color{0.1, 0.2, 0.3, 0.4};
    const Platform::json stored = color.toJson();
    EXPECT_EQ(Platform::dumpCompact(stored), R"({"alpha":0.4,"blue":0.3,"green":0.2,"red":0.1})");
    EXPECT_EQ(SerializableColor::fromJson(Platform::JsonReader(stored)), color);

    Platform::json noAlpha = stored;
    noAlpha.erase("alpha");
    EXPECT_THROW(SerializableColor::fromJson(Platform::JsonReader(noAlpha)), Platform::JsonError);
}
