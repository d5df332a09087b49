#include "app/System/LaunchAtLogin.h"

#include "Platform/Async.h"
#include "Platform/FileWriting.h"
#include "tests/support/TempDir.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <sys/stat.h>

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

    bool set(bool wanted) { return Platform::blockOn(LaunchAtLogin::set(wanted, entry)); }
    bool enabled() { return Platform::blockOn(LaunchAtLogin::isEnabled(entry)); }
    ino_t inode() const {
        struct stat info {};
        return ::stat(entry.file.c_str(), &info) == 0 ? info.st_ino : 0;
    }

    QtMessageHandler previousHandler = nullptr;
    TestSupport::TempDir temp;
    Platform::AutostartEntry entry{temp / "config/autostart/pallimor.desktop", "Pallimor", "/opt/my apps/pallimor"};
};

TEST_F(LaunchAtLoginEntry, SwitchesOnAndOffAndRepeatsWithoutRewriting) {
    EXPECT_FALSE(enabled());
    EXPECT_TRUE(set(false));
    EXPECT_FALSE(std::filesystem::exists(entry.file));

    EXPECT_TRUE(set(true));
    EXPECT_TRUE(enabled());
    auto text = Platform::readFile(entry.file);
    EXPECT_NE(text.find("Exec=\"/opt/my apps/pallimor\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos) << text;
    auto written = inode();
    EXPECT_TRUE(set(true));
    EXPECT_EQ(inode(), written);

    EXPECT_TRUE(set(false));
    EXPECT_FALSE(enabled());
    EXPECT_FALSE(std::filesystem::exists(entry.file));
    EXPECT_TRUE(loggedWarnings.empty());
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
    EXPECT_FALSE(set(true));
    EXPECT_FALSE(enabled());
    ASSERT_EQ(loggedWarnings.size(), 1u);
    EXPECT_EQ(loggedWarnings[0].rfind("[launch-at-login] toggle to true failed: ", 0), 0u) << loggedWarnings[0];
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
