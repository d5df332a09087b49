#pragma once

// One running application per user. The first `pallimor` started without a command-line mode listens on a local
// socket in the user's runtime folder (reachable by the user only); a later one hands it what it was started
// with (project bundles and other files, "pallimor:" addresses) and exits. The sign-in callback a browser
// hands to a new `pallimor` travels this way to the running application.
//
// A hand-off is one line: the word "open" followed by each item, percent-encoded, separated by single spaces,
// so any file name survives it byte for byte. Relative paths are made absolute by the sender, whose working
// folder the application does not share. The line is as long as the items make it: whatever a start carries is
// handed over whole, in one hand-off, as it would have been opened by a first start.

#include "Platform/desktop/LocalChannel.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim { claimed, runningElsewhere, failed };

    static std::filesystem::path channel();

    // What a start asks the application to open: every argument after the program's path, in order; options
    // (beginning with "-") are dropped, "pallimor:" addresses kept as they are, "file:" addresses and paths given
    // as absolute paths (relative ones against `workingFolder`). Any other argument longer than `maximumItemBytes`,
    // a path of PATH_MAX bytes or more, or one holding a NUL, names nothing that can be opened and is dropped.
    static std::vector<std::string> openItems(const std::vector<std::string>& arguments,
                                              const std::filesystem::path& workingFolder);
    // The longest item a start or the bus hands on: as long as a sign-in's callback may be, more than any file's
    // address (a path shorter than PATH_MAX, each byte percent-encoded).
    static constexpr std::size_t maximumItemBytes = Platform::maximumMessageBytes;
    // The longest hand-off line: more than any start carries (the system passes a program at most 6 MB of arguments,
    // and `pallimor-open` hands on no more than it was given), each byte percent-encoded into three.
    static constexpr qint64 maximumHandOffBytes = qint64(32) << 20;
    static std::string encode(const std::vector<std::string>& items);
    // Nothing for a line that is not a hand-off; a path in it of PATH_MAX bytes or more, or holding a NUL, is dropped.
    static std::optional<std::vector<std::string>> decode(const std::string& line);

    enum class HandOff {
        taken,     // a running application took the items
        unreached, // none answered, or it stopped taking them
        tooLong,   // more than `maximumHandOffBytes` in all: nothing was sent
    };
    // Any thread; blocks up to a few seconds, and as long as a long hand-off keeps leaving.
    static HandOff handOff(const std::vector<std::string>& items);

    explicit SingleInstance(QObject* parent = nullptr);

    // Main thread. Takes the socket for this process unless a running application answers on it. While another
    // process holds the socket without answering (it is ending, or stopped), waits up to `patience` for it to answer or
    // to go; one still there after that is not replaced (failed).
    Claim claim(std::chrono::milliseconds patience = {});
    // Why the last claim failed, when the socket's folder or name was refused or another process held it.
    const std::string& refusal() const { return server_.refusal(); }
    // Stops taking hand-offs: later starts find nobody listening at once. Another process becomes the application
    // only once this one has ended.
    void close() { server_.stopListening(); }

signals:
    // A later start's items, in the order they were given.
    void opened(const std::vector<std::string>& items);

private:
    Platform::LocalChannelServer server_;
};

} // namespace App
