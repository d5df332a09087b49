#include "Editor/Look/CursorOverlaySettings.h"
#include "Editor/Look/FacecamSettings.h"
#include "ReadJson.h"
#include "tests/support/NonFinite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace Editor;
using Platform::json;

namespace {

using TestSupport::notANumber;

template <typename Settings>
struct ClampRow {
    const char* what;
    std::function<void(Settings&)> stored;   // applied to the defaults to make the stored value
    std::function<void(Settings&)> expected; // applied to the defaults to make the clamped value
};

const char* const defaultFacecamJson = R"({"enabled": true, "shape": "circle", "size": 22, "cornerRadius": 24,
    "borderWidth": 4, "borderColor": "#FFFFFF", "margin": 4, "anchor": "bottom-right"})";

} // namespace

TEST(FacecamSettings, ClampedPullsEveryFieldIntoItsRange) {
    using S = FacecamSettings;
    const ClampRow<S> rows[] = {
        {"size 5", [](S& s) { s.size = 5; }, [](S& s) { s.size = 12; }},
        {"size 55", [](S& s) { s.size = 55; }, [](S& s) { s.size = 40; }},
        {"size NaN", [](S& s) { s.size = notANumber; }, [](S& s) { s.size = 12; }},
        {"cornerRadius -3", [](S& s) { s.cornerRadius = -3; }, [](S& s) { s.cornerRadius = 0; }},
        {"cornerRadius 250", [](S& s) { s.cornerRadius = 250; }, [](S& s) { s.cornerRadius = 100; }},
        {"cornerRadius NaN", [](S& s) { s.cornerRadius = notANumber; }, [](S& s) { s.cornerRadius = 0; }},
        {"borderWidth 20", [](S& s) { s.borderWidth = 20; }, [](S& s) { s.borderWidth = 16; }},
        {"borderWidth NaN", [](S& s) { s.borderWidth = notANumber; }, [](S& s) { s.borderWidth = 0; }},
        {"margin 15", [](S& s) { s.margin = 15; }, [](S& s) { s.margin = 12; }},
        {"margin -1", [](S& s) { s.margin = -1; }, [](S& s) { s.margin = 0; }},
        {"anchor top", [](S& s) { s.anchor = "top"; }, [](S& s) { s.anchor = "top"; }},
        {"anchor capitals", [](S& s) { s.anchor = "Bottom-Right"; }, [](S&) {}},
        {"anchor leading space", [](S& s) { s.anchor = " top-left"; }, [](S&) {}},
        {"anchor unknown", [](S& s) { s.anchor = "middle"; }, [](S&) {}},
        {"shape empty", [](S& s) { s.shape = ""; }, [](S&) {}},
        {"shape spaces", [](S& s) { s.shape = "   "; }, [](S&) {}},
        {"shape Rounded", [](S& s) { s.shape = "  Rounded\n"; }, [](S& s) { s.shape = "rounded"; }},
        {"shape Unicode", [](S& s) { s.shape = "\u2003SQUARE\u00A0"; }, [](S& s) { s.shape = "square"; }},
        {"shape non-ASCII capitals", [](S& s) { s.shape = "ÉTOILE"; }, [](S& s) { s.shape = "étoile"; }},
        {"border colour spaces", [](S& s) { s.borderColor = "  #1F2023 \n"; }, [](S& s) { s.borderColor = "#1F2023"; }},
        {"border colour empty", [](S& s) { s.borderColor = ""; }, [](S&) {}},
        {"border colour blank", [](S& s) { s.borderColor = " \t\n"; }, [](S&) {}},
        {"border colour name", [](S& s) { s.borderColor = "red"; }, [](S& s) { s.borderColor = "red"; }},
        {"disabled", [](S& s) { s.enabled = false; }, [](S& s) { s.enabled = false; }},
    };
    for (const auto& row : rows) {
        S stored, expected;
        row.stored(stored);
        row.expected(expected);
        EXPECT_EQ(stored.clamped(), expected) << row.what;
    }
}

TEST(FacecamSettings, ReadsStrictlyAndUncorrected) {
    EXPECT_EQ(readJson<FacecamSettings>(defaultFacecamJson), FacecamSettings{});
    for (const char* key :
         {"enabled", "shape", "size", "cornerRadius", "borderWidth", "borderColor", "margin", "anchor"}) {
        json text = json::parse(defaultFacecamJson);
        text.erase(key);
        EXPECT_EQ(readFailurePath<FacecamSettings>(text.dump()), std::string("$.") + key) << key;
    }
    json wrong = json::parse(defaultFacecamJson);
    wrong["size"] = "22";
    EXPECT_EQ(readFailurePath<FacecamSettings>(wrong.dump()), "$.size");

    FacecamSettings odd;
    odd.size = 99;
    odd.anchor = "sideways";
    odd.shape = " HEX ";
    EXPECT_EQ(roundTrip(odd), odd);
}

TEST(FacecamAnchor, RawValuesMatchExactly) {
    const char* names[] = {"top-left", "top",         "top-right", "left",        "center",
                           "right",    "bottom-left", "bottom",    "bottom-right"};
    auto cases = allCases<FacecamAnchor>();
    ASSERT_EQ(cases.size(), 9u);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rawValue(cases[i]), names[i]);
        EXPECT_EQ(fromRawValue<FacecamAnchor>(names[i]), cases[i]);
    }
    for (const char* text : {"Top", "top ", "centre", ""})
        EXPECT_FALSE(fromRawValue<FacecamAnchor>(text).has_value()) << text;
}

TEST(CursorOverlaySettings, ClampedPullsSizeSmoothingAndStyleIntoRange) {
    using S = CursorOverlaySettings;
    const ClampRow<S> rows[] = {
        {"size 0.5", [](S& s) { s.size = 0.5; }, [](S& s) { s.size = 1; }},
        {"size 9", [](S& s) { s.size = 9; }, [](S& s) { s.size = 8; }},
        {"size NaN", [](S& s) { s.size = notANumber; }, [](S& s) { s.size = 1; }},
        {"smoothing -1", [](S& s) { s.smoothing = -1; }, [](S& s) { s.smoothing = 0; }},
        {"smoothing 3", [](S& s) { s.smoothing = 3; }, [](S& s) { s.smoothing = 2; }},
        {"smoothing NaN", [](S& s) { s.smoothing = notANumber; }, [](S& s) { s.smoothing = 0; }},
        {"style hand", [](S& s) { s.styleID = "system.hand"; }, [](S& s) { s.styleID = "system.hand"; }},
        {"style unknown", [](S& s) { s.styleID = "no.such.style"; }, [](S&) {}},
        {"style capitals", [](S& s) { s.styleID = "System.White"; }, [](S&) {}},
        {"style spaced", [](S& s) { s.styleID = "spotlight "; }, [](S&) {}},
        {"effects copied",
         [](S& s) {
             s.isVisible = false;
             s.loops = true;
             s.clickEffect = CursorClickEffect::ripple;
             s.idleBehavior = CursorIdleBehavior::fadeWhenIdle;
             s.motionEffect = CursorMotionEffect::subtleLean;
         },
         [](S& s) {
             s.isVisible = false;
             s.loops = true;
             s.clickEffect = CursorClickEffect::ripple;
             s.idleBehavior = CursorIdleBehavior::fadeWhenIdle;
             s.motionEffect = CursorMotionEffect::subtleLean;
         }},
    };
    for (const auto& row : rows) {
        S stored, expected;
        row.stored(stored);
        row.expected(expected);
        EXPECT_EQ(stored.clamped(), expected) << row.what;
    }
}

TEST(CursorOverlaySettings, ReadingFillsDefaultsForgivesBadEffectsAndClamps) {
    EXPECT_EQ(readJson<CursorOverlaySettings>("{}"), CursorOverlaySettings::defaultSettings());

    auto legacy = readJson<CursorOverlaySettings>(R"({"style": "hand", "variant": "dark", "isVisible": false})");
    CursorOverlaySettings expected;
    expected.isVisible = false;
    EXPECT_EQ(legacy, expected);

    auto badEffects = readJson<CursorOverlaySettings>(
        R"({"clickEffect": "sparkle", "idleBehavior": 3, "motionEffect": null, "styleID": null})");
    EXPECT_EQ(badEffects, CursorOverlaySettings::defaultSettings());

    auto read = readJson<CursorOverlaySettings>(R"({"size": 12, "smoothing": 0.1, "loops": true,
        "clickEffect": "none", "idleBehavior": "fadeWhenIdle", "motionEffect": "subtleLean", "styleID": "touch.dot"})");
    EXPECT_EQ(read.size, 8);
    EXPECT_EQ(read.smoothing, 0.1);
    EXPECT_TRUE(read.loops);
    EXPECT_EQ(read.clickEffect, CursorClickEffect::none);
    EXPECT_EQ(read.idleBehavior, CursorIdleBehavior::fadeWhenIdle);
    EXPECT_EQ(read.motionEffect, CursorMotionEffect::subtleLean);
    EXPECT_EQ(read.styleID, "touch.dot");
    EXPECT_EQ(readJson<CursorOverlaySettings>(R"({"styleID": "nope"})").styleID, "system.white");
}

TEST(CursorOverlaySettings, AWrongTypeOutsideTheEffectsFailsTheRead) {
    for (const char* text : {R"({"size": "big"})", R"({"smoothing": [1]})", R"({"isVisible": 1})",
                             R"({"loops": "yes"})", R"({"styleID": 7})"}) {
        std::string key = json::parse(text).begin().key();
        EXPECT_EQ(readFailurePath<CursorOverlaySettings>(text), "$." + key) << text;
    }
}

TEST(CursorOverlaySettings, HiddenWritesExactlyTheEightKeys) {
    EXPECT_EQ(CursorOverlaySettings::hidden().toJson(), json::parse(R"({"isVisible": false, "loops": false,
        "size": 1, "smoothing": 0.4, "styleID": "system.white", "clickEffect": "subtleRing",
        "idleBehavior": "alwaysVisible", "motionEffect": "none"})"));
    EXPECT_TRUE(CursorOverlaySettings::defaultSettings().isVisible);

    CursorOverlaySettings unclamped;
    unclamped.size = 40; // written as held, corrected only when read or used
    unclamped.styleID = "gone";
    EXPECT_EQ(unclamped.toJson()["size"], 40);
    EXPECT_EQ(unclamped.toJson()["styleID"], "gone");
}

TEST(CursorOverlayEffects, ReadAloneAreStrictAndListTheirCasesInOrder) {
    EXPECT_EQ(readRawValue<CursorClickEffect>(Platform::JsonReader(json("ripple"))), CursorClickEffect::ripple);
    EXPECT_THROW(readRawValue<CursorClickEffect>(Platform::JsonReader(json("sparkle"))), Platform::JsonError);
    EXPECT_THROW(readRawValue<CursorIdleBehavior>(Platform::JsonReader(json(1))), Platform::JsonError);

    auto clicks = allCases<CursorClickEffect>();
    EXPECT_EQ((std::vector<std::string>{rawValue(clicks[0]), rawValue(clicks[1]), rawValue(clicks[2])}),
              (std::vector<std::string>{"none", "subtleRing", "ripple"}));
    EXPECT_EQ(rawValue(allCases<CursorIdleBehavior>()[1]), "fadeWhenIdle");
    EXPECT_EQ(rawValue(allCases<CursorMotionEffect>()[1]), "subtleLean");
}
