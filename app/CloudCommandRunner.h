#pragma once

// How the cloud commands run their asynchronous bodies from the synchronous entry point, and how they print.
//
// `runAsync`: the body runs as one detached task on a thread of its own (with its own event loop, so the
// coroutines it awaits can resume there) while the main thread waits for it. The main thread only answers the
// desktop while it waits: it owns the clipboard once a link is copied, and an X11 clipboard owner must serve
// every paste itself. Nothing the body calls needs the main thread.
//
// `runOnAppLoop`: the body runs on the main thread inside the application's event loop, which it stops when it
// ends; the web sign-in needs that loop (the browser and the local callback channel).
//
// Both make the application object when there is none: a GUI application when a display is reachable (the
// clipboard and the browser need one), else a plain one. Either returns the body's status, or 1 when the body
// threw instead of giving one.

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
