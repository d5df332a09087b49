#include "app/Shell/ApplicationBus.h"
#include "app/Shell/ArgumentHiding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// What a desktop's `Open` carries becomes the items of a start: addresses of ours as they are, local files as paths,
// anything else (another scheme, a remote file, a relative name) dropped. A path is spelt as a start spells it, so a
// bundle named with a trailing slash or through "." and ".." steps is the same bundle.
TEST(ApplicationBus, OpenTakesOurAddressesAndLocalFilesOnly) {
    const QStringList uris = {
        QStringLiteral("pallimor://auth?token=t%20k&state=s"),
        QStringLiteral("file:///home/u/My%20Take.pallimor"),
        QStringLiteral("file:///home/u/Folder.pallimor/"),
        QStringLiteral("file:///home/u/x/../Up.pallimor"),
        QStringLiteral("PALLIMOR://AUTH?x"),
        QStringLiteral("https://evil.invalid/x.pallimor"),
        QStringLiteral("file://otherhost/share/x.pallimor"),
        QStringLiteral("relative.pallimor"),
        QStringLiteral("sftp://host/x.pallimor"),
        QString(),
        QStringLiteral("file:///home/u/b.pallimor/"),
        QStringLiteral("file:///home/u/./Movies/../b.pallimor"),
    };
    const std::vector<std::string> expected = {
        "pallimor://auth?token=t%20k&state=s",
        "/home/u/My Take.pallimor",
        "/home/u/Folder.pallimor",
        "/home/u/Up.pallimor",
        "PALLIMOR://AUTH?x",
        "/home/u/b.pallimor",
        "/home/u/b.pallimor",
    };
    EXPECT_EQ(App::ApplicationBus::openItems(uris), expected);
}

// A start with the sign-in callback on its command line (a desktop without D-Bus activation) blanks the address in
// its own argument memory, which is what every local user reads in /proc/<pid>/cmdline; the rest stays.
TEST(ArgumentHiding, CallbackAddressesAreBlankedInPlace) {
    std::string program = "/usr/bin/pallimor", bundle = "take.pallimor",
                callback = "pallimor://auth?token=secret&state=s", upper = "PALLIMOR:auth?token=other";
    std::vector<char*> argv = {program.data(), bundle.data(), callback.data(), upper.data()};
    const size_t callbackLength = callback.size();
    App::ArgumentHiding::hideAddresses(int(argv.size()), argv.data());
    EXPECT_EQ(std::string(argv[0]), "/usr/bin/pallimor");
    EXPECT_EQ(std::string(argv[1]), "take.pallimor");
    EXPECT_EQ(callback, std::string(callbackLength, '\0'));
    EXPECT_EQ(std::strlen(argv[3]), 0u);
}
