#pragma once

// How the cloud commands run their asynchronous bodies from the synchronous entry point, and how they print.
//
// Both run the body on the main thread through the modes' task runner: its event loop turns until the body ends,
// so the desktop is answered meanwhile (the process owns the clipboard once a link is copied, and an X11 clipboard
// owner must serve every paste itself) and the web sign-in has its loop (the browser and the local callback
// channel). The body's blocking work runs in pool jobs it awaits.
//
// Both make the application object when there is none: `runAsync` a GUI application when a display is reachable
// (the clipboard needs one), else a plain one; `runOnAppLoop` always a GUI one (the browser is reached through
// one). Either returns the body's status, or 1 when the body threw instead of giving one.

#include <QCoroTask>

#include <functional>
#include <string>

namespace App::CloudCommandRunner {

using Body = std::function<QCoro::Task<int>()>;

int runAsync(Body body);
int runOnAppLoop(Body body);

// One line on standard output or standard error, with its line feed, flushed at once. Any thread.
void printLine(const std::string& line);
void printError(const std::string& line);
// Text from outside (a server's message, an e-mail address, a link, a file name) as it may reach a terminal:
// control characters and bidirectional overrides escaped, so none acts on the terminal or fakes a line.
std::string shown(const std::string& text);
// For log callbacks whose lines carry such text: the whole line shown, then printed.
void printShownLine(const std::string& line);

} // namespace App::CloudCommandRunner
