#include "app/Modes/CommandLineUsage.h"
#include "app/Modes/EntryPoint.h"
#include "app/Updates/AppVersion.h"

#include "RunPallimor.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <sstream>

#include <unistd.h>

namespace Usage = App::CommandLineUsage;

namespace {

std::vector<std::string> usageLines() {
    std::vector<std::string> lines;
    std::istringstream stream(Usage::usageText());
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::string firstLine(const QByteArray& text) { return text.left(text.indexOf('\n')).toStdString(); }

TEST(CommandLineUsage, TheUsageNamesEveryModeOnOneScreen) {
    const std::string text = Usage::usageText();
    for (const auto& mode : App::EntryPoint::modes())
        for (const auto& word : mode.words) EXPECT_NE(text.find(" " + word), std::string::npos) << word;
    auto lines = usageLines();
    EXPECT_LE(lines.size(), 24u);
    for (const auto& line : lines) EXPECT_LE(line.size(), 100u) << line;
    EXPECT_EQ(Usage::versionLine(), "pallimor " + App::appVersion());
}

TEST(CommandLineUsage, OnlyWhatTheApplicationCouldOpenStartsIt) {
    TestSupport::TempDir folder;
    std::filesystem::create_directories(folder / "notes");
    struct Row {
        std::vector<std::string> arguments;
        std::optional<std::string> error;
    };
    const Row rows[] = {
        {{"pallimor"}, std::nullopt},
        {{"pallimor", "take.pallimor"}, std::nullopt},
        {{"pallimor", "missing/take.mp4"}, std::nullopt},
        {{"pallimor", "/tmp/x"}, std::nullopt},
        {{"pallimor", "pallimor://auth?token=t&state=s"}, std::nullopt},
        {{"pallimor", "file:///tmp/take.pallimor"}, std::nullopt},
        {{"pallimor", "notes"}, std::nullopt}, // a folder of the working folder
        {{"pallimor", "-session", "10d2f5"}, std::nullopt},
        {{"pallimor", "-session"}, "pallimor: unknown option '-session'"},
        {{"pallimor", "--gapplication-service"}, std::nullopt}, // the session bus's start
        {{"pallimor", "--gapplication-service", "take.pallimor"}, "pallimor: unknown option '--gapplication-service'"},
        {{"pallimor", "recrod"}, "pallimor: unknown mode 'recrod'"},
        {{"pallimor", "take.pallimor", "Record"}, "pallimor: unknown mode 'Record'"},
        {{"pallimor", "--frobnicate"}, "pallimor: unknown option '--frobnicate'"},
        {{"pallimor", "-platform", "offscreen"}, "pallimor: unknown option '-platform'"},
        {{"pallimor", "--help"}, "pallimor: unknown option '--help'"}, // answered before, when it stands first
        {{"pallimor", "bell\a"}, "pallimor: unknown mode 'bell\\x07'"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(Usage::unknownArgument(row.arguments, folder.path()), row.error)
            << testing::PrintToString(row.arguments);
}

// The built program, started as a user would, with no display unless a row names one, a home and runtime folder
// of its own (so no running Pallimor takes the start), and Qt's choice of platform left to the program.
TEST(CommandLineManners, StatusAndFirstLine) {
    TestSupport::TempDir home;
    std::filesystem::create_directories(home / "runtime");
    std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
    struct Row {
        QStringList arguments;
        std::optional<QString> display;
        int status;
        std::string firstLine; // of standard output for status 0, else of standard error
    };
    const std::string version = "pallimor " + App::appVersion();
    const Row rows[] = {
        {{"--help"}, std::nullopt, 0, "usage: pallimor [file.pallimor | pallimor://address]..."},
        {{"-h"}, std::nullopt, 0, "usage: pallimor [file.pallimor | pallimor://address]..."},
        {{"--version"}, std::nullopt, 0, version},
        {{"--version"}, QStringLiteral(":987"), 0, version},
        {{"frobnicate"}, std::nullopt, 64, "pallimor: unknown mode 'frobnicate'"},
        {{"--frobnicate"}, std::nullopt, 64, "pallimor: unknown option '--frobnicate'"},
        {{},
         std::nullopt,
         69,
         "pallimor: DISPLAY is not set: set DISPLAY to your X display (for example DISPLAY=:0), or record without "
         "one with `pallimor record --duration <seconds> --output <path.mp4>`"},
        {{},
         QStringLiteral(":987"),
         69,
         "pallimor: the X display :987 cannot be opened: set DISPLAY to your X display (for example DISPLAY=:0), or "
         "record without one with `pallimor record --duration <seconds> --output <path.mp4>`"},
    };
    for (const auto& row : rows) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        environment.remove("QT_QPA_PLATFORM");
        if (row.display) environment.insert("DISPLAY", *row.display);
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((home / "runtime").string()));
        environment.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(TestSupport::pallimorExecutable(), row.arguments);
        const std::string name = row.arguments.join(' ').toStdString() +
                                 " DISPLAY=" + (row.display ? row.display->toStdString() : "(unset)");
        ASSERT_TRUE(process.waitForFinished(60'000)) << name;
        // Ended by exit(), never by Qt's abort.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(process.exitCode(), row.status) << name;
        QByteArray out = process.readAllStandardOutput();
        QByteArray err = process.readAllStandardError();
        EXPECT_EQ(firstLine(row.status == 0 ? out : err), row.firstLine) << name;
        if (row.status == 0) {
            EXPECT_TRUE(err.isEmpty()) << name << ": " << err.toStdString();
        } else if (row.status == 69) {
            EXPECT_EQ(err.count('\n'), 1) << name << ": " << err.toStdString();
        } else {
            EXPECT_NE(err.indexOf("\nusage: pallimor"), -1) << name;
        }
    }
    // Nothing of the desktop was written on the way.
    EXPECT_FALSE(std::filesystem::exists(home / "data"));
    EXPECT_FALSE(std::filesystem::exists(home / "config/mimeapps.list"));
}

// An answer whose output is a pipe nobody reads, a full device or no descriptor at all is lost: the command says so
// where it can and fails with 74 as the modes do, or with the status it had already failed with, and is never ended
// by a signal. The usage after an unknown option goes to standard error, the stream spoiled in its row.
TEST(CommandLineManners, AnAnswerThatCannotBeWrittenFailsAndSaysSo) {
    TestSupport::TempDir empty;
    const std::string lost = "pallimor: could not write to standard output; lines of this command were lost\n";
    struct Row {
        QStringList arguments;
        int spoiled;
        int status;
    };
    const Row rows[] = {
        {{"--help"}, STDOUT_FILENO, 74},
        {{"--version"}, STDOUT_FILENO, 74},
        {{"recover", "--dir", QString::fromStdString(empty.path().string())}, STDOUT_FILENO, 74},
        {{"--frobnicate"}, STDERR_FILENO, 64},
    };
    using TestSupport::SpoiledStream;
    for (const auto& row : rows)
        for (SpoiledStream how : {SpoiledStream::readerGone, SpoiledStream::full, SpoiledStream::closed}) {
            SCOPED_TRACE(row.arguments.join(' ').toStdString() + ", stream " + std::to_string(row.spoiled) + " " +
                         TestSupport::describe(how));
            auto finished = TestSupport::runPallimorWith(TestSupport::spoiling(row.spoiled, how), row.arguments);
            EXPECT_EQ(finished.status, row.status) << "(-1: ended by a signal)";
            if (row.spoiled == STDOUT_FILENO) {
                EXPECT_EQ(finished.standardError, lost);
            } else {
                EXPECT_EQ(finished.standardOutput, "");
            }
        }
}

} // namespace
