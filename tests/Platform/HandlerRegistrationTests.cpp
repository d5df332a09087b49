#include "Platform/desktop/HandlerRegistration.h"

#include "Platform/desktop/SchemeHandlerEntry.h"
#include "Platform/files/FileWriting.h"
#include "tests/PallimorCloud/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using Platform::HandlerRegistration;
using Verdict = HandlerRegistration::Verdict;

namespace {

TEST(HandlerRegistration, AFolderIsOpenWhenAnotherUserOrAGroupCanWriteIt) {
    constexpr uid_t me = 1000;
    struct Row {
        const char* name;
        uid_t owner;
        mode_t mode;
        bool open;
    };
    const Row rows[] = {
        {"mine, 0755", me, S_IFDIR | 0755, false},
        {"mine, 0700", me, S_IFDIR | 0700, false},
        {"root's, 0755", 0, S_IFDIR | 0755, false},
        {"another user's, 0755", 1001, S_IFDIR | 0755, true},
        {"mine, group-writable", me, S_IFDIR | 0775, true},
        {"root's, group-writable", 0, S_IFDIR | 0775, true},
        {"sticky and world-writable like /tmp", 0, S_IFDIR | S_ISVTX | 0777, true},
        {"mine, world-writable", me, S_IFDIR | 0757, true},
        {"the binary, mine, 0755", me, S_IFREG | 0755, false},
        {"the binary, group-writable", me, S_IFREG | 0775, true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HandlerRegistration::openToOthers(row.owner, row.mode, me), row.open) << row.name;
}

TEST(HandlerRegistration, TheFirstOpenFolderOnTheWayIsNamed) {
    // Debian's own programs sit in root's folders that nobody else writes.
    EXPECT_EQ(HandlerRegistration::writableByOthers("/usr/bin/env", 4321), std::nullopt);
    EXPECT_EQ(HandlerRegistration::writableByOthers("/usr/bin/env", 0), std::nullopt);

    TestSupport::TempDir temp;
    std::filesystem::create_directories(temp / "build/app");
    Platform::writeAtomically(temp / "build/app/pallimor", "");
    ::chmod((temp / "build").c_str(), 0777);
    auto open = HandlerRegistration::writableByOthers(temp / "build/app/pallimor", ::geteuid());
    ASSERT_TRUE(open);
    // The temporary folder itself may be open already (/tmp); else it is the folder opened here.
    auto resolvedBuild = std::filesystem::canonical(temp / "build");
    auto relative = resolvedBuild.lexically_relative(*open);
    EXPECT_FALSE(relative.empty() || *relative.begin() == "..") << *open;
    EXPECT_EQ(HandlerRegistration::writableByOthers(temp / "missing/pallimor", ::geteuid()), temp / "missing/pallimor");
}

TEST(HandlerRegistration, ExecProgramReadsWhatTheEntryStarts) {
    const std::string awkward = "/opt/my apps/100%/pal\"li$mor\\x `y`";
    const std::string written = Platform::schemeHandlerDesktopEntry({"pallimor", "h", "Pallimor", awkward});
    EXPECT_EQ(HandlerRegistration::execProgram(written), awkward);
    struct Row {
        std::string entry;
        std::string program;
    };
    const Row rows[] = {
        {"[Desktop Entry]\nName=P\nExec=\"/opt/Pallimor 1/pallimor\" %U\n", "/opt/Pallimor 1/pallimor"},
        {"[Desktop Entry]\nExec=pallimor %U\n", "pallimor"},
        {"[Desktop Entry]\nExec=/usr/bin/pallimor\n", "/usr/bin/pallimor"},
        // "\s" is a space once the value is read, and an unquoted space ends the program.
        {"[Desktop Entry]\nExec=/opt/a\\sb/pallimor %u\n", "/opt/a"},
        {"[Desktop Entry]\nExec=\"/opt/a\\sb/pallimor\" %u\n", "/opt/a b/pallimor"},
        {"[Desktop Entry]\nExec=\"/opt/unclosed %U\n", ""},
        {"[Desktop Entry]\nName=No command\n", ""},
    };
    for (const auto& row : rows) EXPECT_EQ(HandlerRegistration::execProgram(row.entry), row.program) << row.entry;
}

// A user's desktop in a scratch folder: applications, defaults and system data folders of its own.
class HandlerRegistrationDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        env.set("XDG_DATA_HOME", (temp / "data").string());
        env.set("XDG_CONFIG_HOME", (temp / "config").string());
        env.set("XDG_DATA_DIRS", (temp / "system").string());
        std::filesystem::create_directories(temp / "data/applications");
        std::filesystem::create_directories(temp / "config");
        std::filesystem::create_directories(temp / "system/applications");
    }

    static std::string entryStarting(const std::string& program) {
        return "[Desktop Entry]\nType=Application\nName=X\nExec=" + program + " %U\n";
    }

    HandlerRegistration::Request request(const std::filesystem::path& executable,
                                         const std::string& entryName = "pallimor",
                                         const std::filesystem::path& opener = {}) const {
        return {
            executable, "pallimor", entryName, {"x-scheme-handler/pallimor", "application/x-pallimor-project"}, opener};
    }

    TestSupport::TempDir temp;
    CloudTests::ScopedEnvironment env;
};

TEST_F(HandlerRegistrationDesktop, AnInstalledProgramLeavesEverythingToItsPackage) {
    std::filesystem::create_directories(temp / "usr/bin");
    std::filesystem::create_directories(temp / "usr/share/applications");
    Platform::writeAtomically(temp / "usr/bin/pallimor", "");
    Platform::writeAtomically(temp / "usr/share/applications/pallimor.desktop", entryStarting("pallimor"));
    auto decision = HandlerRegistration::decide(request(temp / "usr/bin/pallimor"));
    EXPECT_EQ(decision.verdict, Verdict::installed);
    EXPECT_TRUE(decision.explanation().empty());
    // The sign-in's own handler too.
    EXPECT_EQ(HandlerRegistration::decide(request(temp / "usr/bin/pallimor", "pallimor-url-handler")).verdict,
              Verdict::installed);
}

TEST_F(HandlerRegistrationDesktop, ABuildInAFolderOthersCanWriteRegistersNothing) {
    std::filesystem::create_directories(temp / "build/app");
    Platform::writeAtomically(temp / "build/app/pallimor", "");
    ::chmod((temp / "build").c_str(), 01777);
    auto decision = HandlerRegistration::decide(request(temp / "build/app/pallimor"));
    EXPECT_EQ(decision.verdict, Verdict::foldersOpenToOthers);
    EXPECT_NE(decision.explanation().find("other users can write " + decision.detail.string()), std::string::npos)
        << decision.explanation();
}

// /usr/bin/env stands for a build in folders only its user (and root) can write, /usr/bin/printenv for its launcher.
TEST_F(HandlerRegistrationDesktop, ABuildNeverTakesThePlaceOfAWorkingHandler) {
    const std::filesystem::path build = "/usr/bin/env";
    const std::filesystem::path launcher = "/usr/bin/printenv";
    if (std::filesystem::exists("/usr/share/applications/pallimor.desktop")) {
        GTEST_SKIP() << "Pallimor is installed on this machine: /usr/bin holds an installed program";
    }
    struct Row {
        const char* name;
        std::function<void()> arrange;
        Verdict verdict;
    };
    const std::vector<Row> rows = {
        {"nothing registered", [] {}, Verdict::allowed},
        {"the user's entry starts this build",
         [&] { Platform::writeAtomically(temp / "data/applications/pallimor.desktop", entryStarting(build)); },
         Verdict::allowed},
        {"the user's entry starts this build's launcher",
         [&] { Platform::writeAtomically(temp / "data/applications/pallimor.desktop", entryStarting(launcher)); },
         Verdict::allowed},
        {"the user's entry starts a removed build",
         [&] {
             Platform::writeAtomically(temp / "data/applications/pallimor.desktop",
                                       entryStarting("\"/home/ada/old build/app/pallimor\""));
         },
         Verdict::allowed},
        {"the user's entry starts another program",
         [&] {
             Platform::writeAtomically(temp / "data/applications/pallimor.desktop", entryStarting("/usr/bin/true"));
         },
         Verdict::otherHandler},
        {"a system entry of the same name",
         [&] { Platform::writeAtomically(temp / "system/applications/pallimor.desktop", entryStarting("pallimor")); },
         Verdict::otherHandler},
        {"the default for the scheme is another working program",
         [&] {
             Platform::writeAtomically(temp / "data/applications/other.desktop", entryStarting("firefox"));
             Platform::writeAtomically(temp / "config/mimeapps.list",
                                       "[Default Applications]\nx-scheme-handler/pallimor=other.desktop;\n");
         },
         Verdict::otherHandler},
        {"the default for bundles names an entry of a removed build",
         [&] {
             Platform::writeAtomically(temp / "data/applications/old.desktop", entryStarting("/gone/pallimor"));
             Platform::writeAtomically(temp / "config/mimeapps.list",
                                       "[Default Applications]\napplication/x-pallimor-project=old.desktop\n");
         },
         Verdict::allowed},
        {"a default in another group is no default",
         [&] {
             Platform::writeAtomically(temp / "data/applications/other.desktop", entryStarting("firefox"));
             Platform::writeAtomically(temp / "config/mimeapps.list",
                                       "[Added Associations]\nx-scheme-handler/pallimor=other.desktop;\n");
         },
         Verdict::allowed},
    };
    for (const auto& row : rows) {
        for (const auto* folder : {"data/applications", "system/applications"}) {
            std::filesystem::remove_all(temp / folder);
            std::filesystem::create_directories(temp / folder);
        }
        std::filesystem::remove(temp / "config/mimeapps.list");
        row.arrange();
        EXPECT_EQ(HandlerRegistration::decide(request(build, "pallimor", launcher)).verdict, row.verdict) << row.name;
    }
}

TEST_F(HandlerRegistrationDesktop, TheSignInHandlerLeavesAnInstalledEntryAlone) {
    if (std::filesystem::exists("/usr/share/applications/pallimor.desktop")) {
        GTEST_SKIP() << "Pallimor is installed on this machine: /usr/bin holds an installed program";
    }
    Platform::writeAtomically(temp / "system/applications/pallimor.desktop", entryStarting("pallimor"));
    EXPECT_EQ(HandlerRegistration::decide(request("/usr/bin/env", "pallimor-url-handler")).verdict,
              Verdict::otherHandler);
}

} // namespace
