#pragma once

// A screen reader's steps through AT-SPI against the real application (python3-pyatspi), and waiting for a state
// of the desktop, as the application's end-to-end tests use them.

#include "tests/PallimorApp/ApplicationEnvFixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QThread>

#include <functional>
#include <map>
#include <sstream>
#include <string>

namespace ApplicationEnvSupport {

// The running Pallimor applications as AT-SPI lists them, for the readers' scripts to put before their own steps.
inline constexpr const char* pallimorApplications = R"(
import pyatspi

def applications():
    # An application that has just gone still stands in the registry's list until the registry hears of it.
    found = []
    for app in pyatspi.Registry.getDesktop(0):
        try:
            if app is not None and app.name == "Pallimor":
                found.append(app)
        except Exception:
            pass
    return found
)";

// A screen reader's steps through AT-SPI, one argument each: the name of an object to wait for on screen under the
// application's root (up to 30 s), pressed through its action when "!" comes first (the first such object that has
// an action, then). "Window > name" looks only inside the top-level window of that title, since another window (an
// editor, say) may show an object of the same name; "Window > outer > name" looks only inside the object named outer.
// Prints "name x y width height" (its place on the desktop) for each; exits 1 at the first it does not find.
inline constexpr const char* screenReaderSteps = R"(
import sys, time, pyatspi

def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)

def pressable(node):
    try:
        return node.queryAction().nActions > 0
    except Exception:
        return False

def roots(window):
    for app in applications():
        if window is None:
            yield app
            continue
        for top in app:
            try:
                if top is not None and top.name == window:
                    yield top
            except Exception:
                pass

def below(root, name, wanted):
    stack = [child for child in root if child is not None]
    while stack:
        node = stack.pop()
        try:
            if node.name == name and wanted(node):
                return node
            stack.extend(child for child in node if child is not None)
        except Exception:
            pass
    return None

def find(window, path, press):
    deadline = time.time() + 30
    while time.time() < deadline:
        for root in roots(window):
            node = root
            for depth, name in enumerate(path):
                last = depth == len(path) - 1
                node = below(node, name, lambda at: showing(at) and (not last or not press or pressable(at)))
                if node is None:
                    break
            if node is not None:
                return node
        time.sleep(0.3)
    return None

for step in sys.argv[1:]:
    press = step.startswith("!")
    name = step[1:] if press else step
    parts = name.split(" > ")
    window = parts.pop(0) if len(parts) > 1 else None
    node = find(window, parts, press)
    if node is None:
        print("not found: " + name)
        sys.exit(1)
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    print("%s|%d %d %d %d" % (name, box.x, box.y, box.width, box.height))
    sys.stdout.flush()
    if press:
        node.queryAction().doAction(0)
)";

struct ReaderRun {
    bool completed = false; // found every step's object and pressed those it was to press
    std::map<std::string, Geometry> places;
    std::string output;
};

inline ReaderRun readScreen(const QProcessEnvironment& environment, const QStringList& steps) {
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start("/usr/bin/python3", QStringList{"-c", QString(pallimorApplications) + screenReaderSteps} + steps);
    ReaderRun run;
    if (!reader.waitForFinished(90'000)) {
        reader.kill();
        reader.waitForFinished();
    }
    run.output = reader.readAllStandardOutput().toStdString();
    run.completed = reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        const auto bar = line.find('|');
        if (bar == std::string::npos) continue;
        Geometry place;
        std::istringstream(line.substr(bar + 1)) >> place.x >> place.y >> place.width >> place.height;
        run.places[line.substr(0, bar)] = place;
    }
    run.output += reader.readAllStandardError().toStdString();
    return run;
}

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 30'000) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < timeoutMs) QThread::msleep(100);
    return done();
}

} // namespace ApplicationEnvSupport
