#include "Platform/ApplicationEntry.h"

#include "Platform/FileReading.h"
#include "Platform/FileWriting.h"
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
