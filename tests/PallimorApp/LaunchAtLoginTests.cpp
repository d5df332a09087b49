#include "app/System/LaunchAtLogin.h"

#include "Platform/files/FileWriting.h"
#include "tests/support/BlockOn.h"
#include "tests/support/TempDir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using App::LaunchAtLogin;

namespace {

std::vector<std::string> loggedWarnings;

void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg) loggedWarnings.push_back(message.toStdString());
}

class LaunchAtLoginEntry : public testing::Test {
protected:
    void SetUp() override {
        loggedWarnings.clear();
        previousHandler = qInstallMessageHandler(keepWarnings);
    }
    void TearDown() override { qInstallMessageHandler(previousHandler); }

    LaunchAtLogin::Result change(bool wanted) { return TestSupport::blockOn(LaunchAtLogin::set(wanted, entry)); }
    bool set(bool wanted) { return change(wanted).matches; }
    bool enabled() { return TestSupport::blockOn(LaunchAtLogin::isEnabled(entry)); }
    ino_t inode() const {
        struct stat info {};
        return ::stat(entry.file.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    QtMessageHandler previousHandler = nullptr;
    TestSupport::TempDir temp;
    // A program in root's folders, which no other user can write.
    Platform::AutostartEntry entry{temp / "config/autostart/pallimor.desktop", "Pallimor", "/usr/bin/env"};
};

TEST_F(LaunchAtLoginEntry, SwitchesOnAndOffAndRepeatsWithoutRewriting) {
    EXPECT_FALSE(enabled());
    EXPECT_TRUE(set(false));
    EXPECT_FALSE(std::filesystem::exists(entry.file));

    EXPECT_TRUE(set(true));
    EXPECT_TRUE(enabled());
    auto text = Platform::readFile(entry.file);
    EXPECT_EQ(text, Platform::autostartDesktopEntry(entry));
    auto written = inode();
    EXPECT_TRUE(set(true));
    EXPECT_EQ(inode(), written);

    EXPECT_TRUE(set(false));
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(std::filesystem::exists(entry.file));
    EXPECT_TRUE(loggedWarnings.empty());
}

TEST(LaunchAtLoginText, QuotesTheExecutable) {
    auto text = Platform::autostartDesktopEntry({"pallimor.desktop", "Pallimor", "/opt/my apps/pallimor"});
    EXPECT_NE(text.find("Exec=\"/opt/my apps/pallimor\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos) << text;
}

// The entry starts its program at every login, long after the folder it names may have been taken over: an
// executable that another user can replace (a build in the shared temporary folder) or that is gone is refused,
// with the folder named in the log line, and nothing is written.
TEST_F(LaunchAtLoginEntry, RefusesAnExecutableAnotherUserCanReplace) {
    // Made in /tmp itself, whatever TMPDIR says: the folder every user shares.
    std::string pattern = "/tmp/pallimor-autostart-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path privateBuild = pattern;
    std::unique_ptr<const std::filesystem::path, void (*)(const std::filesystem::path*)> removing(
        &privateBuild, [](const std::filesystem::path* folder) { std::filesystem::remove_all(*folder); });
    std::filesystem::create_directories(temp / "shared/build");
    Platform::writeAtomically(privateBuild / "pallimor", "");
    Platform::writeAtomically(temp / "shared/build/pallimor", "");
    ::chmod((temp / "shared").c_str(), 01777);
    struct Row {
        const char* name;
        std::filesystem::path executable;
        // The folder the log line names, the first open one from the root down; none where that depends on where
        // the temporary folder is.
        std::optional<std::filesystem::path> named;
    };
    const Row rows[] = {
        {"a private folder in /tmp", privateBuild / "pallimor", "/tmp"},
        {"a world-writable folder", temp / "shared/build/pallimor", std::nullopt},
        {"an executable that is gone", temp / "gone/pallimor", temp / "gone/pallimor"},
    };
    for (const auto& row : rows) {
        loggedWarnings.clear();
        entry.executable = row.executable;
        const LaunchAtLogin::Result result = change(true);
        EXPECT_FALSE(result.matches) << row.name;
        EXPECT_FALSE(std::filesystem::exists(entry.file)) << row.name;
        ASSERT_EQ(loggedWarnings.size(), 1u) << row.name;
        const std::string start = "[launch-at-login] toggle to true failed: Pallimor cannot start at login from " +
                                  row.executable.string() + ": other users can write ";
        EXPECT_EQ(loggedWarnings[0].rfind(start, 0), 0u) << loggedWarnings[0];
        // The window shows the same sentence.
        EXPECT_EQ("[launch-at-login] toggle to true failed: " + result.refusal, loggedWarnings[0]);
        if (row.named) {
            EXPECT_EQ(loggedWarnings[0],
                      start + row.named->string() + " (install the package, or build in a folder only you can write)");
        }
    }
}

TEST_F(LaunchAtLoginEntry, AnEntryThatSwitchesItselfOffIsOffAndIsReplaced) {
    std::filesystem::create_directories(entry.file.parent_path());
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        Platform::writeAtomically(entry.file, std::string("[Desktop Entry]\nType=Application\n") + off + "\n");
        EXPECT_FALSE(enabled()) << off;
        EXPECT_TRUE(set(false)) << off;
        EXPECT_TRUE(set(true)) << off;
        EXPECT_TRUE(enabled()) << off;
    }
}

TEST_F(LaunchAtLoginEntry, AChangeThatCannotBeWrittenIsRefusedAndLogged) {
    // A file where the autostart folder should be: the entry can be neither written nor (as root) forced.
    std::filesystem::create_directories(temp / "config");
    Platform::writeAtomically(temp / "config/autostart", "not a folder");
    const LaunchAtLogin::Result result = change(true);
    EXPECT_FALSE(result.matches);
    EXPECT_FALSE(enabled());
    ASSERT_EQ(loggedWarnings.size(), 1u);
    const std::string logged = "[launch-at-login] toggle to true failed: ";
    EXPECT_EQ(loggedWarnings[0].rfind(logged, 0), 0u) << loggedWarnings[0];
    // The window's sentence says what was being done, then what went wrong.
    EXPECT_EQ(result.refusal, "Pallimor couldn't be set to start at login: " + loggedWarnings[0].substr(logged.size()));
    // Switching off what is already off needs no write.
    EXPECT_TRUE(set(false));
}

TEST(LaunchAtLoginStandardEntry, IsPallimorDesktopInTheAutostartFolder) {
    auto entry = LaunchAtLogin::standardEntry();
    EXPECT_EQ(entry.file.filename(), "pallimor.desktop");
    EXPECT_EQ(entry.file.parent_path().filename(), "autostart");
    EXPECT_FALSE(entry.executable.empty());
}

} // namespace
