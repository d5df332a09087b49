#include "Platform/ApplicationEntry.h"

#include "Platform/FileReading.h"
#include "Platform/FileWriting.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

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
