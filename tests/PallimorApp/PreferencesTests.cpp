#include "app/Common/Preferences.h"

#include "app/Common/RecordingsLocation.h"

#include "Platform/files/FileWriting.h"
#include "tests/support/TempDir.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <string>

using App::CountdownPref;
using App::FrameRatePref;
using App::Preferences;
using App::ResolutionPref;

namespace {

// What a store reads for a key, as text, so that one table can cover every setting.
std::string reading(const Preferences& p, const std::string& key) {
    auto word = [](bool value) { return std::string(value ? "true" : "false"); };
    auto optional = [](const std::optional<std::string>& value) { return value ? "\"" + *value + "\"" : "none"; };
    if (key == Preferences::countdownKey) return std::to_string(static_cast<int>(p.countdown()));
    if (key == Preferences::resolutionKey) return std::to_string(static_cast<int>(p.resolution()));
    if (key == Preferences::frameRateKey) return std::to_string(static_cast<int>(p.frameRate()));
    if (key == Preferences::autoCopyLinkKey) return word(p.autoCopyLink());
    if (key == Preferences::showCursorKey) return word(p.showCursor());
    if (key == Preferences::highlightClicksKey) return word(p.highlightClicks());
    if (key == Preferences::autoCheckUpdatesKey) return word(p.autoCheckUpdates());
    if (key == Preferences::downloadUpdatesInBackgroundKey) return word(p.downloadUpdatesInBackground());
    if (key == Preferences::defaultMicIDKey) return optional(p.defaultMicID());
    if (key == Preferences::defaultCameraIDKey) return optional(p.defaultCameraID());
    if (key == Preferences::saveLocationKey) return p.saveLocation().string();
    return "unknown key";
}

class PreferencesStore : public testing::Test {
protected:
    std::shared_ptr<QSettings> open() const {
        return std::make_shared<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat);
    }
    std::string fileText() const { return Platform::readFile(file); }

    TestSupport::TempDir temp;
    std::filesystem::path file = temp / "Pallimor.conf";
};

TEST_F(PreferencesStore, AFreshStoreReadsTheDefaultsAndWritesNothing) {
    auto defaults = open();
    Preferences p(defaults);
    EXPECT_EQ(p.countdown(), CountdownPref::off);
    EXPECT_TRUE(p.autoCopyLink());
    EXPECT_EQ(p.saveLocation(), App::RecordingsLocation::directory());
    EXPECT_EQ(p.saveLocation().filename(), "Pallimor");
    EXPECT_EQ(p.resolution(), ResolutionPref::native);
    EXPECT_EQ(p.frameRate(), FrameRatePref::fps30);
    EXPECT_EQ(p.defaultMicID(), std::nullopt);
    EXPECT_EQ(p.defaultCameraID(), std::nullopt);
    EXPECT_TRUE(p.showCursor());
    EXPECT_FALSE(p.highlightClicks());
    EXPECT_TRUE(p.autoCheckUpdates());
    EXPECT_TRUE(p.downloadUpdatesInBackground());
    defaults->sync();
    EXPECT_TRUE(defaults->allKeys().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PreferencesStore, EveryAssignmentIsWrittenThroughAndReadByTheNextStore) {
    auto defaults = open();
    Preferences first(defaults);
    int published = 0;
    QObject::connect(&first, &Preferences::countdownChanged, &first, [&](CountdownPref value) {
        EXPECT_EQ(value, CountdownPref::threeSeconds);
        ++published;
    });
    first.setCountdown(CountdownPref::threeSeconds);
    first.setAutoCopyLink(false);
    first.setSaveLocation(temp / "takes");
    first.setResolution(ResolutionPref::p1080);
    first.setFrameRate(FrameRatePref::fps60);
    first.setDefaultMicID("alsa_input.usb-mic");
    first.setDefaultCameraID("/dev/video2");
    first.setShowCursor(false);
    first.setHighlightClicks(true);
    first.setAutoCheckUpdates(false);
    first.setDownloadUpdatesInBackground(false);
    EXPECT_EQ(published, 1);

    // A store over the same defaults in this process sees the writes at once; one over the file, after a restart.
    defaults->sync();
    for (const auto& store : {defaults, open()}) {
        Preferences next(store);
        EXPECT_EQ(next.countdown(), CountdownPref::threeSeconds);
        EXPECT_FALSE(next.autoCopyLink());
        EXPECT_EQ(next.saveLocation(), temp / "takes");
        EXPECT_EQ(next.resolution(), ResolutionPref::p1080);
        EXPECT_EQ(next.frameRate(), FrameRatePref::fps60);
        EXPECT_EQ(next.defaultMicID(), "alsa_input.usb-mic");
        EXPECT_EQ(next.defaultCameraID(), "/dev/video2");
        EXPECT_FALSE(next.showCursor());
        EXPECT_TRUE(next.highlightClicks());
        EXPECT_FALSE(next.autoCheckUpdates());
        EXPECT_FALSE(next.downloadUpdatesInBackground());
        EXPECT_EQ(Preferences::countdown(*store), CountdownPref::threeSeconds);
        EXPECT_EQ(Preferences::resolution(*store), ResolutionPref::p1080);
        EXPECT_EQ(Preferences::frameRate(*store), FrameRatePref::fps60);
        EXPECT_EQ(Preferences::defaultMicID(*store), "alsa_input.usb-mic");
        EXPECT_EQ(Preferences::saveFolder(*store), temp / "takes");
    }
    auto text = fileText();
    for (const char* line :
         {"com.pallimor.pref.countdown=3\n", "com.pallimor.pref.resolution=1080\n", "com.pallimor.pref.frameRate=60\n",
          "com.pallimor.pref.autoCopyLink=false\n", "com.pallimor.pref.defaultCameraID=/dev/video2\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
}

TEST_F(PreferencesStore, ClearingAnIdRemovesItsKey) {
    auto defaults = open();
    Preferences p(defaults);
    p.setDefaultMicID("mic");
    p.setDefaultMicID(std::nullopt);
    p.setDefaultCameraID(std::nullopt);
    EXPECT_FALSE(defaults->contains(Preferences::defaultMicIDKey));
    EXPECT_EQ(Preferences::defaultMicID(*defaults), std::nullopt);
    EXPECT_EQ(Preferences(defaults).defaultMicID(), std::nullopt);

    // The empty id is kept by the store but means "none" to a take.
    p.setDefaultMicID("");
    EXPECT_EQ(Preferences(defaults).defaultMicID(), "");
    EXPECT_EQ(Preferences::defaultMicID(*defaults), std::nullopt);
}

// A stored value of the wrong type, both as this process wrote it (a typed value) and as the INI file gives it
// back after a restart (text), reads as the table says.
TEST_F(PreferencesStore, WrongTypesReadLeniently) {
    struct Case {
        const char* key;
        QVariant written;    // written by this process
        const char* iniText; // the same key's line in the file, or none
        std::string reads;
    };
    auto list = QVariant(QStringList{"a", "b"});
    auto fallback = App::RecordingsLocation::directory().string();
    const Case cases[] = {
        {Preferences::countdownKey, 3, "3", "3"},
        {Preferences::countdownKey, 5, "5", "0"},
        {Preferences::countdownKey, -3, "-3", "0"},
        {Preferences::countdownKey, 3.0, nullptr, "3"},
        {Preferences::countdownKey, 3.5, "3.5", "0"},
        {Preferences::countdownKey, "three", "three", "0"},
        {Preferences::countdownKey, true, "true", "0"},
        {Preferences::countdownKey, list, "a, b", "0"},
        {Preferences::resolutionKey, 1080, "1080", "1080"},
        {Preferences::resolutionKey, 720, "720", "0"},
        {Preferences::resolutionKey, "1080", nullptr, "1080"},
        {Preferences::resolutionKey, 1e300, "1e300", "0"},
        {Preferences::frameRateKey, 24, "24", "30"},
        {Preferences::frameRateKey, 60, "60", "60"},
        {Preferences::frameRateKey, 0, "", "30"},
        {Preferences::autoCopyLinkKey, "no", "no", "true"},
        {Preferences::autoCopyLinkKey, false, "false", "false"},
        {Preferences::autoCopyLinkKey, 0, "0", "true"},
        {Preferences::highlightClicksKey, "yes", "yes", "false"},
        {Preferences::highlightClicksKey, true, "true", "true"},
        {Preferences::showCursorKey, list, "a, b", "true"},
        {Preferences::autoCheckUpdatesKey, 1, "1", "true"},
        {Preferences::downloadUpdatesInBackgroundKey, "FALSE", "FALSE", "true"},
        {Preferences::defaultMicIDKey, 42, "42", "\"42\""},
        {Preferences::defaultMicIDKey, list, "a, b", "none"},
        {Preferences::defaultMicIDKey, true, nullptr, "none"},
        {Preferences::defaultCameraIDKey, "", "", "\"\""},
        {Preferences::saveLocationKey, "/srv/takes", "/srv/takes", "/srv/takes"},
        {Preferences::saveLocationKey, list, "a, b", fallback},
        {Preferences::saveLocationKey, "", "", fallback},
    };
    for (const auto& c : cases) {
        auto inProcess =
            std::make_shared<QSettings>(QString::fromStdString((temp / "typed.conf").string()), QSettings::IniFormat);
        inProcess->clear();
        inProcess->setValue(c.key, c.written);
        EXPECT_EQ(reading(Preferences(inProcess), c.key), c.reads)
            << c.key << " = " << c.written.toString().toStdString();
        if (c.iniText == nullptr) continue;
        auto path = temp / ("text-" + std::to_string(&c - cases) + ".conf");
        Platform::writeAtomically(path, std::string("[General]\n") + c.key + "=" + c.iniText + "\n");
        auto fromFile = std::make_shared<QSettings>(QString::fromStdString(path.string()), QSettings::IniFormat);
        EXPECT_EQ(reading(Preferences(fromFile), c.key), c.reads) << c.key << "=" << c.iniText << " in the file";
    }
}

TEST_F(PreferencesStore, StaticReadersFollowTheSameRules) {
    auto defaults = open();
    defaults->setValue(Preferences::countdownKey, 5);
    defaults->setValue(Preferences::resolutionKey, 720);
    defaults->setValue(Preferences::frameRateKey, 24);
    defaults->setValue(Preferences::defaultMicIDKey, QStringList{"x"});
    EXPECT_EQ(Preferences::countdown(*defaults), CountdownPref::off);
    EXPECT_EQ(Preferences::resolution(*defaults), ResolutionPref::native);
    EXPECT_EQ(Preferences::frameRate(*defaults), FrameRatePref::fps30);
    EXPECT_EQ(Preferences::defaultMicID(*defaults), std::nullopt);
    EXPECT_EQ(Preferences::saveFolder(*defaults), App::RecordingsLocation::directory());
}

TEST(PreferenceEnums, OnlyTheListedRawValuesMakeACase) {
    EXPECT_EQ(App::fromRawValue<CountdownPref>(3), CountdownPref::threeSeconds);
    EXPECT_EQ(App::fromRawValue<CountdownPref>(0), CountdownPref::off);
    EXPECT_EQ(App::fromRawValue<CountdownPref>(5), std::nullopt);
    EXPECT_EQ(App::fromRawValue<ResolutionPref>(1080), ResolutionPref::p1080);
    EXPECT_EQ(App::fromRawValue<ResolutionPref>(720), std::nullopt);
    EXPECT_EQ(App::fromRawValue<FrameRatePref>(60), FrameRatePref::fps60);
    EXPECT_EQ(App::fromRawValue<FrameRatePref>(30), FrameRatePref::fps30);
    EXPECT_EQ(App::fromRawValue<FrameRatePref>(24), std::nullopt);
}

} // namespace
