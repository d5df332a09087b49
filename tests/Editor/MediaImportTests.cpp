#include "Editor/Media/AddedSourceImporter.h"
#include "Editor/Media/AudioSourceImporter.h"
#include "Platform/files/FileCopying.h"

#include "tests/support/FfmpegTool.h"
#include "tests/support/Fifo.h"
#include "tests/support/IndexedMovie.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnderstatedPictures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>

using namespace Editor;
namespace fs = std::filesystem;
namespace Importer = Editor::AddedSourceImporter;

namespace {

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class MediaImport : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(project);
        fs::create_directories(picked);
        TestSupport::writeIndexedMovie(picked / "Clip.MOV", {.frames = 60});
        TestSupport::writeIndexedMovie(picked / "Short.mp4", {.frames = 45});
        TestSupport::writeIndexedMovie(picked / "Take.facecam.mov", {.frames = 60});
        std::ofstream(picked / "Take.cursor.json") << R"({"width":1,"height":1,"samples":[]})";
        environment.freeBytes = [](const fs::path&) { return std::optional<std::int64_t>(); };
        environment.makeSourceID = [] { return std::string("0a1b2c3d"); };
    }

    // What an import failed with; "" when it succeeded.
    std::string failure(const std::function<void()>& attempt) {
        try {
            attempt();
        } catch (const AddClipError& error) {
            return error.what();
        }
        return "";
    }
    Importer::Imported importClip(const fs::path& from, bool withCompanions = false) {
        return Importer::importSource(from, TimelineSource::Kind::recording, "My clip",
                                      withCompanions ? std::optional(picked / "Take.facecam.mov") : std::nullopt, 1200,
                                      withCompanions ? std::optional(picked / "Take.cursor.json") : std::nullopt,
                                      primary, DiskSpaceFloor::bytes, environment);
    }
    // The project folder's names, the recording aside.
    std::set<std::string> projectFiles() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(project)) names.insert(entry.path().filename().string());
        return names;
    }

    TestSupport::TempDir dir;
    fs::path project = dir / "project";
    fs::path primary = project / "Take.mp4";
    fs::path picked = dir / "picked";
    Importer::Environment environment;
};

} // namespace

TEST_F(MediaImport, CopiesAVideoAndItsCompanionsUnderOneNewStem) {
    environment.makeSourceID = {};
    auto imported = importClip(picked / "Clip.MOV", true);
    EXPECT_TRUE(std::regex_match(imported.source.id, std::regex("[0-9a-f]{8}")));
    EXPECT_EQ(imported.source.kind, TimelineSource::Kind::recording);
    EXPECT_EQ(imported.source.fileExtension, "mov");
    EXPECT_EQ(imported.source.facecamOffsetMs, 1200);
    EXPECT_EQ(imported.source.displayName, "My clip");
    EXPECT_NEAR(imported.duration, 2.0, 0.05);
    std::string stem = "Take.source-" + imported.source.id;
    EXPECT_EQ(imported.cursorURL, project / (stem + ".cursor.json"));
    EXPECT_EQ(projectFiles(), (std::set<std::string>{stem + ".mov", stem + ".facecam.mov", stem + ".cursor.json"}));
    EXPECT_EQ(contents(project / (stem + ".mov")), contents(picked / "Clip.MOV"));

    // An offset without a facecam is dropped; no telemetry, no cursor URL.
    environment.makeSourceID = [] { return std::string("ffff0000"); };
    auto plain = importClip(picked / "Short.mp4");
    EXPECT_FALSE(plain.source.facecamOffsetMs);
    EXPECT_FALSE(plain.cursorURL);
}

TEST_F(MediaImport, RefusesWhatItCannotAddBeforeWritingAnything) {
    fs::copy_file(picked / "Clip.MOV", picked / "Clip.avi");
    EXPECT_EQ(failure([&] { importClip(picked / "Clip.avi"); }),
              "“My clip” can't be added. Pallimor adds MP4, MOV and M4V videos.");
    ASSERT_EQ(TestSupport::runFfmpeg(
                  {"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "aac", TestSupport::arg(picked / "Sound.mp4")}),
              "");
    TestSupport::writeIndexedMovie(picked / "Blink.mp4", {.frames = 1});
    std::ofstream(picked / "Text.mp4") << "not a movie";
    for (const char* name : {"Sound.mp4", "Blink.mp4", "Text.mp4", "Missing.mp4"})
        EXPECT_EQ(failure([&] { importClip(picked / name); }),
                  "“My clip” can't be added: it has no video this computer can play.")
            << name;

    // The floor is kept: refused when the copy would leave less, accepted at exactly the floor.
    auto size = Importer::fileSize(picked / "Clip.MOV");
    environment.freeBytes = [&](const fs::path&) { return std::optional(DiskSpaceFloor::bytes + size - 1); };
    EXPECT_EQ(failure([&] { importClip(picked / "Clip.MOV"); }),
              "There isn't enough free disk space to add “My clip”. Free some space and try again.");
    EXPECT_TRUE(projectFiles().empty());
    environment.freeBytes = [&](const fs::path&) { return std::optional(DiskSpaceFloor::bytes + size); };
    EXPECT_EQ(failure([&] { importClip(picked / "Clip.MOV"); }), "");

    Importer::Environment twoAndAHalf;
    twoAndAHalf.freeBytes = [](const fs::path&) { return std::optional<std::int64_t>(2'500'000'000); };
    EXPECT_FALSE(Importer::keepsFloor(project, 600'000'000, DiskSpaceFloor::bytes, twoAndAHalf));
    EXPECT_TRUE(Importer::keepsFloor(project, 400'000'000, DiskSpaceFloor::bytes, twoAndAHalf));
    EXPECT_TRUE(Importer::keepsFloor(project, 500'000'000, DiskSpaceFloor::bytes, twoAndAHalf));
}

TEST_F(MediaImport, AFifoIsRefusedWithoutWaitingForAWriter) {
    TestSupport::Fifo fifo(picked / "Pipe.mp4");
    EXPECT_TRUE(fifo.endsWithoutAWriter([&] {
        EXPECT_EQ(failure([&] { importClip(fifo.path()); }),
                  "“My clip” can't be added: it has no video this computer can play.");
    }));
    EXPECT_TRUE(projectFiles().empty());
}

TEST_F(MediaImport, AFailedCopyLeavesNothingBehindAndReplacesNothing) {
    // The id is taken: the existing file stays as it was.
    std::ofstream(project / "Take.source-0a1b2c3d.mov") << "someone else's";
    EXPECT_EQ(failure([&] { importClip(picked / "Clip.MOV"); }),
              "“My clip” couldn't be copied into the project: File exists.");
    EXPECT_EQ(contents(project / "Take.source-0a1b2c3d.mov"), "someone else's");
    EXPECT_EQ(projectFiles(), (std::set<std::string>{"Take.source-0a1b2c3d.mov"}));
    fs::remove(project / "Take.source-0a1b2c3d.mov");

    // The copy breaks off half-way.
    Importer::Environment halfWay = environment;
    halfWay.copyFile = [](const fs::path& from, const fs::path& to) {
        std::string bytes = contents(from);
        std::ofstream(to, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        throw Platform::FileError("write", to, ENOSPC);
    };
    std::swap(environment, halfWay);
    EXPECT_EQ(failure([&] { importClip(picked / "Clip.MOV"); }),
              "“My clip” couldn't be copied into the project: No space left on device.");
    EXPECT_TRUE(projectFiles().empty());

    // The copy is whole but is not the same length: refused.
    environment.copyFile = [&](const fs::path&, const fs::path& to) {
        std::ofstream(to, std::ios::binary) << contents(picked / "Short.mp4");
    };
    EXPECT_EQ(failure([&] { importClip(picked / "Clip.MOV"); }),
              "“My clip” couldn't be copied into the project: the copy is incomplete.");
    EXPECT_TRUE(projectFiles().empty());

    // The telemetry copy fails after the video and the facecam are in place: both go again.
    environment.copyFile = [](const fs::path& from, const fs::path& to) {
        if (from.extension() == ".json") throw Platform::FileError("copy", from, EIO);
        std::ofstream(to, std::ios::binary) << contents(from);
    };
    EXPECT_EQ(failure([&] { importClip(picked / "Clip.MOV", true); }),
              "“My clip” couldn't be copied into the project: Input/output error.");
    EXPECT_TRUE(projectFiles().empty());

    // What an earlier attempt left under the in-progress name is replaced.
    std::swap(environment, halfWay);
    std::ofstream(project / "Take.source-0a1b2c3d.incomplete.mov") << "left over";
    EXPECT_EQ(failure([&] { importClip(picked / "Clip.MOV"); }), "");
    EXPECT_EQ(projectFiles(), (std::set<std::string>{"Take.source-0a1b2c3d.mov"}));

    // An id that would leave the folder is never used as a name.
    environment.makeSourceID = [] { return std::string("../../escape"); };
    EXPECT_NE(failure([&] { importClip(picked / "Clip.MOV"); }), "");
    EXPECT_FALSE(fs::exists(dir / "escape.mov"));
    EXPECT_FALSE(fs::exists(project / ".." / ".." / "escape.mov"));
}

TEST_F(MediaImport, AudioFilesAreCheckedMeasuredAndCopiedTheSameWay) {
    ASSERT_EQ(TestSupport::runFfmpeg({"-f", "lavfi", "-i", "sine=duration=3", TestSupport::arg(picked / "Voice.WAV")}),
              "");
    auto imported =
        AudioSourceImporter::importAudio(picked / "Voice.WAV", "Voice", primary, DiskSpaceFloor::bytes, environment);
    EXPECT_EQ(imported.source.id, "0a1b2c3d");
    EXPECT_EQ(imported.source.kind, TimelineAudioSource::Kind::file);
    EXPECT_EQ(imported.source.fileExtension, "wav");
    EXPECT_NEAR(imported.duration, 3.0, 0.01);
    EXPECT_EQ(projectFiles(), (std::set<std::string>{"Take.source-0a1b2c3d.wav"}));

    EXPECT_EQ(failure([&] { AudioSourceImporter::importAudio(picked / "Clip.MOV", "Voice", primary, 0, environment); }),
              "“Voice” can't be added. Pallimor adds MP3, M4A, WAV and AAC audio.");
    fs::copy_file(picked / "Short.mp4", picked / "Silent.m4a");
    EXPECT_EQ(
        failure([&] { AudioSourceImporter::importAudio(picked / "Silent.m4a", "Voice", primary, 0, environment); }),
        "“Voice” can't be added: it has no sound this computer can play.");
}

// A picture larger than an export takes costs gigabytes in every decoded copy the editor holds. However it comes in
// (a video from the computer or a drop, a recording of the library with its facecam, a sound file that carries a
// picture) and whichever of the container and the codec says the size, it is refused with the bundle import's words
// before anything is copied, and the file picked stays as it was; a movie up to the largest frame comes in.
TEST_F(MediaImport, PicturesLargerThanAnExportTakesAreRefusedHoweverTheyComeIn) {
    TestSupport::makeTestMovie(picked / "Tone.mp4");
    TestSupport::makeFlatMovie(picked / "Wide.mp4", 8208, 4352);
    enum class Way { video, facecam, sound };
    struct Case {
        const char* what;
        Way way;
        const char* movie;
        int width;
        int height;
        bool saidByCodec; // the codec holds the picture, the container claims 160 × 120
        bool refused;
    };
    const Case cases[] = {
        {"a video of a gigabyte a frame", Way::video, "Clip.MOV", 16000, 16000, false, true},
        {"a recording whose facecam is as large", Way::facecam, "Take.facecam.mov", 16000, 16000, false, true},
        {"a side past the canvas", Way::video, "Clip.MOV", 16400, 64, false, true},
        {"a picture only its codec tells", Way::video, "Wide.mp4", 8208, 4352, true, true},
        {"a sound file carrying a picture", Way::sound, "Tone.mp4", 16000, 16000, false, true},
        {"the largest frame", Way::video, "Clip.MOV", 8192, 4352, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        fs::remove_all(project);
        fs::create_directories(project);
        const fs::path file = picked / (testCase.way == Way::sound ? "Claimed.m4a" : "Claimed.mp4");
        fs::copy_file(picked / testCase.movie, file, fs::copy_options::overwrite_existing);
        TestSupport::claimPictureSize(file, testCase.saidByCodec ? 160 : testCase.width,
                                      testCase.saidByCodec ? 120 : testCase.height);
        const std::string before = contents(file);
        const std::string failed = failure([&] {
            if (testCase.way == Way::sound)
                AudioSourceImporter::importAudio(file, "My clip", primary, DiskSpaceFloor::bytes, environment);
            else
                Importer::importSource(testCase.way == Way::video ? file : picked / "Clip.MOV",
                                       TimelineSource::Kind::recording, "My clip",
                                       testCase.way == Way::facecam ? std::optional(file) : std::nullopt, 0,
                                       std::nullopt, primary, DiskSpaceFloor::bytes, environment);
        });
        if (!testCase.refused) {
            EXPECT_EQ(failed, "");
            continue;
        }
        EXPECT_EQ(failed, "“My clip” can't be added: its movie is " + std::to_string(testCase.width) + " × " +
                              std::to_string(testCase.height) +
                              " pixels: Pallimor takes movies of up to 35.6 million pixels, at most 16384 on a side.");
        EXPECT_TRUE(projectFiles().empty());
        EXPECT_EQ(contents(file), before);
    }
}

// A picture only the codec tells is refused at the size the codec gives, however small the container's header and
// sample description make it: a video in Motion JPEG or VP9, a recording's facecam, a sound file's cover. Nothing is
// copied, and the file picked stays as it was.
TEST_F(MediaImport, PicturesOnlyTheCodecTellsAreRefusedAtTheirTrueSize) {
    using Codec = TestSupport::UnderstatedMovie::Codec;
    enum class Way { video, facecam, sound };
    struct Case {
        const char* file;
        Way way;
        Codec codec; // for a sound, its cover is a PNG picture
        int width;
        int height;
    };
    const Case cases[] = {
        {"Huge.mov", Way::video, Codec::motionJpeg, 16000, 16000},
        {"Huge.mp4", Way::video, Codec::vp9, 8192, 8192},
        {"Take.facecam.mov", Way::facecam, Codec::motionJpeg, 16000, 16000},
        {"Song.mp3", Way::sound, Codec::motionJpeg, 16000, 16000},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.file);
        fs::remove_all(project);
        fs::create_directories(project);
        const fs::path file = picked / testCase.file;
        if (testCase.way == Way::sound)
            TestSupport::makeSoundWithCover(file, testCase.width, testCase.height);
        else
            TestSupport::makeUnderstatedMovie(file, {testCase.codec, testCase.width, testCase.height});
        const std::string before = contents(file);
        const std::string failed = failure([&] {
            if (testCase.way == Way::sound)
                AudioSourceImporter::importAudio(file, "My clip", primary, DiskSpaceFloor::bytes, environment);
            else
                importClip(testCase.way == Way::video ? file : picked / "Clip.MOV", testCase.way == Way::facecam);
        });
        EXPECT_EQ(failed, "“My clip” can't be added: its movie is " + std::to_string(testCase.width) + " × " +
                              std::to_string(testCase.height) +
                              " pixels: Pallimor takes movies of up to 35.6 million pixels, at most 16384 on a side.");
        EXPECT_TRUE(projectFiles().empty());
        EXPECT_EQ(contents(file), before);
    }
}

TEST(MediaImportErrors, TextsAndEquality) {
    EXPECT_STREQ(AddClipError::nothingLoaded().what(), "Open a recording before adding a clip.");
    EXPECT_EQ(AddClipError(AddClipError::Kind::copyFailed, "a", "x"),
              AddClipError(AddClipError::Kind::copyFailed, "a", "x"));
    EXPECT_FALSE(AddClipError(AddClipError::Kind::unreadable, "a") ==
                 AddClipError(AddClipError::Kind::unreadable, "b"));
}
