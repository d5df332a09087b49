#pragma once

#include <QString>

#include <filesystem>

namespace TestSupport {

// Where this build and its source tree keep what the tests run and read. Only TestPaths.cpp is compiled with these
// names, so every other test object is the same in any clone or worktree and a compiler cache shares it.

// The built `pallimor`, which the command-line and application tests start.
QString pallimorExecutable();
// The launcher beside it that the desktop entry runs for addresses and bundles (app/Launcher/pallimor-open.c).
QString pallimorOpenExecutable();
// The helper that records a voiceover take in a process of its own.
QString voiceoverTakeExecutable();
// The stand-in for a desktop's tray that draws the icons itself (tests/support/status-notifier-host).
QString statusNotifierHostExecutable();
// The committed fixtures (golden pictures, captions, compositions) in the source tree.
std::filesystem::path fixturesFolder();
// The desktop entry, MIME package and the other files the Debian package installs, in the source tree.
std::filesystem::path packagingFolder();

} // namespace TestSupport
