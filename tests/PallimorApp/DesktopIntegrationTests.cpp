#include "app/Shell/DesktopIntegration.h"

#include "PallimorCloud/Account/ApplicationIdentity.h"
#include "Platform/desktop/ApplicationEntry.h"
#include "Platform/files/FileWriting.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/BlockOn.h"
#include "tests/support/FolderContents.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

// A build run from a folder of the user's registered itself for the user; the package was installed and the build
// folder removed since. The package's program, launching, takes away the entry and the service file that named the
// build, so that the package's own serve the desktop again; a build that is still there keeps what it wrote.
TEST(DesktopIntegration, ALaunchRemovesWhatARemovedBuildRegistered) {
    for (bool buildStillThere : {false, true}) {
        SCOPED_TRACE(buildStillThere ? "the build is still there" : "the build is gone");
        TestSupport::TempDir temp;
        CloudTests::ScopedEnvironment env;
        env.set("XDG_DATA_HOME", (temp / "data").string());
        env.set("XDG_CONFIG_HOME", (temp / "config").string());
        env.set("XDG_DATA_DIRS", (temp / "usr/share").string());
        const fs::path installed = temp / "usr/bin/pallimor";
        fs::create_directories(installed.parent_path());
        Platform::writeAtomically(installed, "");
        fs::create_directories(temp / "usr/share/applications");
        fs::copy_file(TestSupport::packagingFolder() / "com.pallimor.Pallimor.desktop",
                      temp / "usr/share/applications/com.pallimor.Pallimor.desktop");
        const fs::path build = temp / "src/build/app/pallimor";
        if (buildStillThere) { // the program and the launcher its entry runs
            fs::create_directories(build.parent_path());
            Platform::writeAtomically(build, "");
            Platform::writeAtomically(build.parent_path() / "pallimor-open", "");
        }
        Platform::installApplicationEntry(PallimorCloud::ApplicationIdentity::desktopEntry(build));
        const std::string entry = TestSupport::bytesOf(temp / "data/applications/com.pallimor.Pallimor.desktop");
        const std::string service = TestSupport::bytesOf(temp / "data/dbus-1/services/com.pallimor.Pallimor.service");
        ASSERT_FALSE(entry.empty() || service.empty());
        const std::string mimeapps = TestSupport::bytesOf(temp / "config/mimeapps.list");

        TestSupport::blockOn(App::DesktopIntegration::refreshFor(installed));

        EXPECT_EQ(TestSupport::bytesOf(temp / "data/applications/com.pallimor.Pallimor.desktop"),
                  buildStillThere ? entry : "");
        EXPECT_EQ(TestSupport::bytesOf(temp / "data/dbus-1/services/com.pallimor.Pallimor.service"),
                  buildStillThere ? service : "");
        EXPECT_EQ(fs::exists(temp / "data/applications/com.pallimor.Pallimor.desktop"), buildStillThere);
        // The defaults name the entry, which is now the package's: nothing to change there.
        EXPECT_EQ(TestSupport::bytesOf(temp / "config/mimeapps.list"), mimeapps);
    }
}
