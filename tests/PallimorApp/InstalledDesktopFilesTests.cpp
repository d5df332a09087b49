#include "PallimorCloud/Account/ApplicationIdentity.h"
#include "Platform/desktop/ApplicationEntry.h"
#include "Platform/desktop/HandlerRegistration.h"
#include "Platform/files/FileReading.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

std::map<std::string, std::string> entryKeys(const std::string& text) {
    std::map<std::string, std::string> keys;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (auto equals = line.find('='); equals != std::string::npos)
            keys[line.substr(0, equals)] = line.substr(equals + 1);
    return keys;
}

std::string packagingFile(const std::string& name) {
    return Platform::readRegularFile(TestSupport::packagingFolder() / name, Platform::LinkPolicy::refuse);
}

// The package's files and those a build folder's program writes for its user must not drift apart: a desktop shows
// whichever it finds first.
TEST(InstalledDesktopFiles, SayWhatThePerUserOnesSay) {
    const Platform::ApplicationEntry entry = PallimorCloud::ApplicationIdentity::desktopEntry("/usr/bin/pallimor");
    ASSERT_EQ(entry.documents.size(), 1u);
    EXPECT_EQ(packagingFile(entry.documents.front().packageName + ".xml"),
              Platform::mimePackage(entry.documents.front()));

    auto installed = entryKeys(packagingFile(entry.entryName + ".desktop"));
    auto perUser = entryKeys(Platform::applicationDesktopEntry(entry));
    for (const char* key : {"Type", "Name", "Comment", "Terminal", "Categories", "MimeType", "DBusActivatable"})
        EXPECT_EQ(installed[key], perUser[key]) << key;
    EXPECT_EQ(installed["DBusActivatable"], "true");
    // Both start the launcher that keeps a sign-in address off the program's command line.
    EXPECT_EQ(installed["Exec"], "pallimor-open %U");
    EXPECT_EQ(Platform::HandlerRegistration::execProgram(Platform::applicationDesktopEntry(entry)),
              "/usr/bin/pallimor-open");
    EXPECT_EQ(installed["Icon"], "pallimor");

    // The bus finds the program by the service file named after the entry; its path is filled in at install.
    auto service = entryKeys(packagingFile(entry.entryName + ".service.in"));
    auto perUserService = entryKeys(Platform::dbusServiceFile(entry));
    EXPECT_EQ(service["Name"], perUserService["Name"]);
    EXPECT_EQ(service["Exec"], "@PALLIMOR_INSTALLED_PROGRAM@ --gapplication-service");
}

} // namespace
