#include "app/Shell/HandedArguments.h"
#include "tests/support/CommandLineProbe.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using App::HandedArguments::Received;

namespace {

// A memory file holding `bytes`, as the launcher makes it; its descriptor.
int memoryFileWith(const std::string& bytes) {
    int fd = ::memfd_create("test-arguments", 0);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    return fd;
}

bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

// The program's side: what the option names is read once, closed, and stands in for the option; anything else on
// the command line is left as it is.
TEST(HandedArguments, TheArgumentsOfTheFileFollowTheProgramsPath) {
    const std::string callback = "pallimor://auth?token=t&state=s";
    struct Row {
        const char* name;
        std::optional<std::string> file; // none: the option names no open file of ours
        std::string option;              // "N" stands for the file's descriptor
        Received received;
        std::vector<std::string> arguments;
    };
    const std::vector<Row> rows = {
        {"an address and a bundle",
         callback + '\0' + "/tmp/a b.pallimor" + '\0',
         "--arguments-from-fd=N",
         Received::taken,
         {"pallimor", callback, "/tmp/a b.pallimor"}},
        {"an empty argument kept",
         std::string("\0x\0", 3),
         "--arguments-from-fd=N",
         Received::taken,
         {"pallimor", "", "x"}},
        {"nothing handed", "", "--arguments-from-fd=N", Received::taken, {"pallimor"}},
        {"the last argument cut short", callback + '\0' + "/tmp/cut", "--arguments-from-fd=N", Received::refused, {}},
        {"standard input", std::nullopt, "--arguments-from-fd=0", Received::refused, {}},
        {"not a number", std::nullopt, "--arguments-from-fd=3x", Received::refused, {}},
        {"a descriptor that is not open", std::nullopt, "--arguments-from-fd=999", Received::refused, {}},
        {"the option among other arguments", std::nullopt, "--arguments-from-fd=N extra", Received::none, {}},
        {"another option", std::nullopt, "--arguments-from=3", Received::none, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int fd = row.file ? memoryFileWith(*row.file) : -1;
        std::string option = row.option.substr(0, row.option.find(' '));
        if (auto at = option.find('N'); at != std::string::npos) option.replace(at, 1, std::to_string(fd));
        std::vector<std::string> arguments{"pallimor", option};
        if (row.option.find(' ') != std::string::npos) arguments.push_back("extra");
        const auto given = arguments;
        EXPECT_EQ(App::HandedArguments::receive(arguments), row.received);
        if (row.received == Received::taken) {
            EXPECT_EQ(arguments, row.arguments);
        } else if (row.received == Received::none) {
            EXPECT_EQ(arguments, given);
        }
        if (fd >= 0) {
            EXPECT_FALSE(isOpen(fd)) << "the descriptor is closed once read";
            if (isOpen(fd)) ::close(fd);
        }
    }
}

// A pipe is no file of arguments: the shared reader takes only a regular file, so nothing can hold the start.
TEST(HandedArguments, APipeIsRefusedWithoutWaitingOnIt) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::vector<std::string> arguments{"pallimor", "--arguments-from-fd=" + std::to_string(ends[0])};
    EXPECT_EQ(App::HandedArguments::receive(arguments), Received::refused);
    ::close(ends[1]);
}

// The launcher copied to a folder of its own, beside a stand-in for the program that writes down how it was started:
// its arguments, one a line after their count, in "pallimor.arguments", and the file the option names in
// "pallimor.file".
struct LauncherBesideStandIn {
    TestSupport::TempDir temp;

    LauncherBesideStandIn() {
        fs::create_directories(temp / "bin");
        fs::copy_file(TestSupport::pallimorOpenExecutable().toStdString(), launcher());
        std::ofstream(temp / "bin" / "pallimor")
            << "#!/bin/sh\n"
               "printf '%s\\n' \"$#\" \"$@\" > \"$0.arguments\"\n"
               "case \"$1\" in --arguments-from-fd=*) cat \"/proc/self/fd/${1#--arguments-from-fd=}\" > \"$0.file\";; "
               "esac\n";
        fs::permissions(temp / "bin" / "pallimor", fs::perms::owner_all);
    }

    fs::path launcher() const { return temp / "bin" / "pallimor-open"; }

    std::string read(const char* name) const {
        std::ifstream in(temp / "bin" / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

// The launcher's side: with an address among its arguments the program gets the option alone and the arguments in
// the file, in their order; without one it gets the arguments as they came.
TEST(PallimorOpen, HandsAnAddressOnThroughADescriptorAndAnythingElseAsItCame) {
    LauncherBesideStandIn bin;
    const std::string callback = "PALLIMOR://auth?token=s3cret&state=s";
    auto handed = TestSupport::CommandLineProbe::run(bin.launcher(), {"/tmp/a b.pallimor", callback, "-x"}, "s3cret");
    ASSERT_EQ(handed.status, 0) << handed.standardError;
    const std::string arguments = bin.read("pallimor.arguments");
    EXPECT_TRUE(arguments.starts_with("1\n--arguments-from-fd=")) << arguments;
    EXPECT_EQ(bin.read("pallimor.file"), "/tmp/a b.pallimor" + std::string(1, '\0') + callback + '\0' + "-x" + '\0');
    EXPECT_EQ(handed.sightingsOutside(bin.launcher()), 0) << handed.summary();

    fs::remove(bin.temp / "bin" / "pallimor.file");
    auto plain = TestSupport::CommandLineProbe::run(bin.launcher(), {"/tmp/a b.pallimor", "-x"}, "-");
    ASSERT_EQ(plain.status, 0) << plain.standardError;
    EXPECT_EQ(bin.read("pallimor.arguments"), "2\n/tmp/a b.pallimor\n-x\n");
    EXPECT_FALSE(fs::exists(bin.temp / "bin" / "pallimor.file"));
}

// Started by a desktop without its standard streams, the launcher still hands the address on in a descriptor the
// program reads arguments from, above the streams' numbers, rather than in the first number free.
TEST(PallimorOpen, AnAddressReachesTheProgramWhenTheStreamsWereClosed) {
    LauncherBesideStandIn bin;
    const std::string callback = "pallimor://auth?token=t&state=s";
    QProcess launcher;
    launcher.setChildProcessModifier([] {
        for (int descriptor : std::array{STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::close(descriptor);
    });
    launcher.start(QString::fromStdString(bin.launcher().string()), {QString::fromStdString(callback)});
    ASSERT_TRUE(launcher.waitForFinished(60'000));
    ASSERT_EQ(launcher.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(launcher.exitCode(), 0);
    const std::string arguments = bin.read("pallimor.arguments");
    const std::string option = "1\n--arguments-from-fd=";
    ASSERT_TRUE(arguments.starts_with(option)) << arguments;
    EXPECT_GT(std::stoi(arguments.substr(option.size())), STDERR_FILENO) << arguments;
    EXPECT_EQ(bin.read("pallimor.file"), callback + '\0');
}

} // namespace
