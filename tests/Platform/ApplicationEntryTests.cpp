#include "Platform/desktop/ApplicationEntry.h"

#include "Platform/files/FileReading.h"
#include "Platform/files/FileWriting.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

using Platform::ApplicationEntry;

namespace {

ApplicationEntry pallimorEntry(const std::filesystem::path& executable) {
    ApplicationEntry entry;
    entry.entryName = "pallimor";
    entry.applicationName = "Pallimor";
    entry.comment = "Record";
    entry.executable = executable;
    entry.schemes = {"pallimor"};
    entry.documents = {
        {"application/x-pallimor-project", "Pallimor project", "*.pallimor", "inode/directory", "pallimor"}};
    return entry;
}

std::string fileText(const std::filesystem::path& path) {
    return Platform::readRegularFile(path, Platform::LinkPolicy::follow);
}

} // namespace

TEST(ApplicationEntry, WrittenWhenMissingOrStaleAndLeftAloneOtherwise) {
    TestSupport::TempDir home;
    CloudTests::ScopedEnvironment env;
    env.set("XDG_DATA_HOME", (home / "data").string());
    env.set("XDG_CONFIG_HOME", (home / "config").string());
    std::filesystem::create_directories(home / "config");
    Platform::writeAtomically(home / "config" / "mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n");

    auto first = Platform::installApplicationEntry(pallimorEntry("/opt/Pallimor 1/pallimor"));
    EXPECT_TRUE(first.entryWritten && first.mimeWritten && first.defaultsWritten);
    auto desktop = fileText(home / "data" / "applications" / "pallimor.desktop");
    EXPECT_NE(desktop.find("\nExec=\"/opt/Pallimor 1/pallimor\" %U\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nMimeType=x-scheme-handler/pallimor;application/x-pallimor-project;\n"), std::string::npos)
        << desktop;
    auto package = fileText(home / "data" / "mime" / "packages" / "pallimor.xml");
    EXPECT_NE(package.find("<mime-type type=\"application/x-pallimor-project\">"), std::string::npos);
    EXPECT_NE(package.find("<glob pattern=\"*.pallimor\"/>"), std::string::npos);
    EXPECT_NE(package.find("<sub-class-of type=\"inode/directory\"/>"), std::string::npos);
    EXPECT_EQ(fileText(home / "config" / "mimeapps.list"),
              "[Default Applications]\ntext/plain=editor.desktop\nx-scheme-handler/pallimor=pallimor.desktop\n"
              "application/x-pallimor-project=pallimor.desktop\n");

    auto again = Platform::installApplicationEntry(pallimorEntry("/opt/Pallimor 1/pallimor"));
    EXPECT_FALSE(again.entryWritten || again.mimeWritten || again.defaultsWritten);

    // The executable moved: the entry follows it; the type and the defaults were right already.
    auto moved = Platform::installApplicationEntry(pallimorEntry("/usr/bin/pallimor"));
    EXPECT_TRUE(moved.entryWritten);
    EXPECT_FALSE(moved.mimeWritten || moved.defaultsWritten);
    EXPECT_NE(fileText(home / "data" / "applications" / "pallimor.desktop").find("\nExec=\"/usr/bin/pallimor\" %U\n"),
              std::string::npos);
}

// A D-Bus activatable entry is named after the application's bus name, says so, and has the bus's service file
// beside it; a desktop that runs its command instead starts the launcher, while the bus starts the executable. The
// entry an older build left under its former name goes, while a file of that name that is not ours stays.
TEST(ApplicationEntry, AnActivatableEntryComesWithItsServiceFileAndReplacesTheFormerOne) {
    TestSupport::TempDir home;
    CloudTests::ScopedEnvironment env;
    env.set("XDG_DATA_HOME", (home / "data").string());
    env.set("XDG_CONFIG_HOME", (home / "config").string());
    auto former = pallimorEntry("/opt/it's/pallimor");
    Platform::installApplicationEntry(former);
    ASSERT_TRUE(std::filesystem::exists(home / "data" / "applications" / "pallimor.desktop"));

    auto entry = former;
    entry.entryName = "com.pallimor.Pallimor";
    entry.dbusActivatable = true;
    entry.formerEntryNames = {"pallimor"};
    entry.opener = "/opt/it's/pallimor-open";
    auto update = Platform::installApplicationEntry(entry);
    EXPECT_TRUE(update.entryWritten && update.serviceWritten && update.defaultsWritten);
    auto desktop = fileText(home / "data" / "applications" / "com.pallimor.Pallimor.desktop");
    EXPECT_NE(desktop.find("\nDBusActivatable=true\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nExec=\"/opt/it's/pallimor-open\" %U\n"), std::string::npos) << desktop;
    EXPECT_EQ(fileText(home / "data" / "dbus-1" / "services" / "com.pallimor.Pallimor.service"),
              "[D-BUS Service]\nName=com.pallimor.Pallimor\nExec='/opt/it'\\''s/pallimor' --gapplication-service\n");
    EXPECT_FALSE(std::filesystem::exists(home / "data" / "applications" / "pallimor.desktop"));
    EXPECT_NE(
        fileText(home / "config" / "mimeapps.list").find("x-scheme-handler/pallimor=com.pallimor.Pallimor.desktop"),
        std::string::npos);

    Platform::writeAtomically(home / "data" / "applications" / "pallimor.desktop", "[Desktop Entry]\nName=Mine\n");
    Platform::installApplicationEntry(entry);
    EXPECT_EQ(fileText(home / "data" / "applications" / "pallimor.desktop"), "[Desktop Entry]\nName=Mine\n");
}

// The executable's path is the one value of an entry from outside the program: a control character in it must not
// end the Exec line (a newline would add keys of its own) nor hide in it.
TEST(ApplicationEntry, ControlCharactersInTheExecutablesPathAreEscapedOrRefused) {
    struct Row {
        std::string executable;
        std::string exec; // empty: refused
    };
    const Row rows[] = {
        {"/opt/a\nTerminal=true/pallimor", "Exec=\"/opt/a\\nTerminal=true/pallimor\" %U\n"},
        {"/opt/tab\there/pallimor", "Exec=\"/opt/tab\\there/pallimor\" %U\n"},
        {"/opt/cr\r/pallimor", "Exec=\"/opt/cr\\r/pallimor\" %U\n"},
        {"/opt/escape\x1b[31m/pallimor", ""},
        {std::string("/opt/nul") + '\0' + "/pallimor", ""},
        {"/opt/del\x7f/pallimor", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.executable);
        auto entry = pallimorEntry(row.executable);
        entry.entryName = "com.pallimor.Pallimor";
        entry.dbusActivatable = true;
        if (row.exec.empty()) {
            EXPECT_THROW(Platform::applicationDesktopEntry(entry), Platform::FileError);
            EXPECT_THROW(Platform::dbusServiceFile(entry), Platform::FileError);
            continue;
        }
        auto text = Platform::applicationDesktopEntry(entry);
        EXPECT_NE(text.find("\n" + row.exec), std::string::npos) << text;
        // Every key on a line of its own: nothing the path held became a line.
        size_t lines = std::count(text.begin(), text.end(), '\n');
        EXPECT_EQ(lines, 9u) << text;
        EXPECT_THROW(Platform::dbusServiceFile(entry), Platform::FileError);
    }
}

// A build's entry and service file name its path; once that build is gone they would shadow the installation's and
// every activation would fail. They go, and only they: files of a program that is there, or that name no path, stay.
TEST(ApplicationEntry, AnEntryAndServiceFileOfAProgramThatIsGoneAreRemoved) {
    TestSupport::TempDir home;
    CloudTests::ScopedEnvironment env;
    env.set("XDG_DATA_HOME", (home / "data").string());
    env.set("XDG_CONFIG_HOME", (home / "config").string());
    const auto entryFile = home / "data/applications/com.pallimor.Pallimor.desktop";
    const auto serviceFile = home / "data/dbus-1/services/com.pallimor.Pallimor.service";
    struct Row {
        const char* name;
        std::filesystem::path program;
        bool removed;
    };
    const Row rows[] = {
        {"a build that is gone", home / "old build/it's/pallimor", true},
        {"a build that is there", home / "build/app/pallimor", false},
        {"a program found on PATH", "pallimor", false},
    };
    std::filesystem::create_directories(home / "build/app");
    Platform::writeAtomically(home / "build/app/pallimor", "");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto entry = pallimorEntry(row.program);
        entry.entryName = "com.pallimor.Pallimor";
        entry.dbusActivatable = true;
        Platform::installApplicationEntry(entry);
        const std::string mimeapps = fileText(home / "config/mimeapps.list");
        EXPECT_EQ(Platform::removeEntryOfMissingProgram("com.pallimor.Pallimor"), row.removed);
        EXPECT_EQ(std::filesystem::exists(entryFile), !row.removed);
        EXPECT_EQ(std::filesystem::exists(serviceFile), !row.removed);
        EXPECT_EQ(fileText(home / "config/mimeapps.list"), mimeapps) << "the user's defaults are the user's";
    }
    // Files this cannot read a program from are not judged.
    Platform::writeAtomically(entryFile, "[Desktop Entry]\nName=Mine\n");
    Platform::writeAtomically(serviceFile, "[D-BUS Service]\nName=com.pallimor.Pallimor\nExec='/gone/pallimor\n");
    EXPECT_FALSE(Platform::removeEntryOfMissingProgram("com.pallimor.Pallimor"));
    EXPECT_TRUE(std::filesystem::exists(entryFile) && std::filesystem::exists(serviceFile));
}

TEST(ApplicationEntry, AServiceFilesProgramIsReadAsTheBusReadsIt) {
    const struct {
        const char* text;
        const char* program;
    } rows[] = {
        {"[D-BUS Service]\nExec=/usr/bin/pallimor --gapplication-service\n", "/usr/bin/pallimor"},
        {"Exec='/opt/it'\\''s here/pallimor' --gapplication-service\n", "/opt/it's here/pallimor"},
        {"Exec=\"/opt/a \\\"b\\\"/pallimor\" x\n", "/opt/a \"b\"/pallimor"},
        {"Exec=/opt/a\\ b/pallimor\n", "/opt/a b/pallimor"},
        {"Exec=  /spaced/pallimor\n", "/spaced/pallimor"},
        {"Exec='/unterminated/pallimor\n", ""},
        {"Name=com.pallimor.Pallimor\n", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(Platform::serviceProgram(row.text), row.program) << row.text;
    // What this system writes reads back as its program.
    auto entry = pallimorEntry("/opt/it's \"quoted\"/pallimor");
    entry.entryName = "com.pallimor.Pallimor";
    EXPECT_EQ(Platform::serviceProgram(Platform::dbusServiceFile(entry)), entry.executable);
}
