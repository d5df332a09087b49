// What a screen reader meets in the running application, read through AT-SPI as a reader reads it: the popover's
// microphone, the editor's tabs, swatches, menus and timeline, the Settings window's shortcut, and the library's
// projects reached from the keyboard and listed in its tree. Each control is found by its accessible name (and its
// role where two share a name), pressed through its action, clicked where it sits or reached with keys, and its role,
// states, description and actions are checked.

#include "Editor/Project/ProjectStore.h"
#include "PallimorCloud/Service/PallimorConfig.h"
#include "Platform/foundation/TextFormat.h"
#include "app/Library/PallimorDocument.h"
#include "app/System/MicLevelMonitor.h"
#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"
#include "tests/support/EditorFixtureFolder.h"
#include "tests/support/MediaProbe.h"
#include "tests/support/PulseTestSource.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using ApplicationEnvSupport::ApplicationEnv;
using ApplicationEnvSupport::Geometry;

namespace {

// A reader's steps through AT-SPI, one argument each, "verb:name[@role][#state]": the object with that accessible
// name (a name ending in "*" is a prefix) that shows on screen under the application's root, of that role when one
// is given. "read" waits for it (up to 20 s) and, with a state given, until it has that state (up to 15 s, then
// reads it as it is); "press" reads it, then presses it through its first action; "click" reads it, then clicks its
// middle with the pointer; "focused" waits until the object with the focus has that name (up to 20 s) and reads it;
// "tab" presses Tab as a person does, reading the focus back after each press, until the object with the focus has
// that name (none when it has it already), and fails, naming each object it passed, when as many presses as the
// active window has stops (and a few more) have not come to it; "gone" waits until no such object shows (up to 120 s:
// a transcription's status line stays while the recording is heard); "key:keys" types the keys. Each object read
// prints "step, role, states, description, actions" separated by tabs; exits 1 at the first step that fails.
constexpr const char* readerSteps = R"(
import subprocess, sys, time, pyatspi

def matches(node, name, role):
    named = node.name.startswith(name[:-1]) if name.endswith("*") else node.name == name
    return named and (role is None or node.getRoleName() == role) and \
        node.getState().contains(pyatspi.STATE_SHOWING)

def find(name, role):
    for app in applications():
        stack = [app]
        while stack:
            node = stack.pop()
            try:
                if matches(node, name, role):
                    return node
                stack.extend(child for child in node if child is not None)
            except Exception:
                pass
    return None

def wait(until, seconds):
    deadline = time.time() + seconds
    while True:
        found = until()
        if found or time.time() > deadline:
            return found
        time.sleep(0.3)

def actions(node):
    try:
        action = node.queryAction()
        return [action.getName(i) for i in range(action.nActions)]
    except NotImplementedError:
        return []

def states(node):
    return [pyatspi.stateToString(state) for state in node.getState().getStates()]

def focused():
    for app in applications():
        stack = [app]
        while stack:
            node = stack.pop()
            try:
                if node.getState().contains(pyatspi.STATE_FOCUSED):
                    return node
                stack.extend(child for child in node if child is not None)
            except Exception:
                pass
    return None

def same(one, other):
    return one is not None and other is not None and (one.app, one.path) == (other.app, other.path)

def stops():
    # The active window's controls that take the focus; the first window when none is active yet.
    frames = [top for app in applications() for top in app if top is not None]
    active = [top for top in frames if top.getState().contains(pyatspi.STATE_ACTIVE)]
    count, stack = 0, (active or frames[:1])[:]
    while stack:
        node = stack.pop()
        try:
            state = node.getState()
            if not state.contains(pyatspi.STATE_SHOWING):
                continue
            count += state.contains(pyatspi.STATE_FOCUSABLE)
            stack.extend(child for child in node if child is not None)
        except Exception:
            pass
    return count

def tab_to(name, role):
    # Each press is read back once the focus has left where it was: the key and the reader's question reach the
    # application by two ways, and the question may come first.
    at, passed = focused(), []
    if at is not None and matches(at, name, role):
        return at
    for _ in range(stops() + 3):
        subprocess.run(["xdotool", "key", "Tab"])
        previous = at
        at = wait(lambda: (lambda now: now if now is not None and not same(now, previous) else None)(focused()), 3) \
            or focused()
        if at is not None and matches(at, name, role):
            return at
        passed.append("nothing" if at is None else at.name + " [" + at.getRoleName() + "]")
    print("Tab did not come to " + name + " [" + (role or "any role") + "], it went through: " + ", ".join(passed))
    return None

for step in sys.argv[1:]:
    verb, _, what = step.partition(":")
    if verb == "key":
        subprocess.run(["xdotool", "key", what])
        continue
    what, _, state = what.partition("#")
    name, _, role = what.partition("@")
    role = role or None
    if verb == "gone":
        if not wait(lambda: find(name, role) is None, 120):
            print("still showing: " + what)
            sys.exit(1)
        continue
    if verb == "tab":
        node = tab_to(name, role)
        if node is None:
            sys.exit(1)
    elif verb == "focused":
        node = wait(lambda: (lambda at: at if at is not None and matches(at, name, role) else None)(focused()), 20)
        if node is None:
            at = focused()
            print("focused: " + (at.name if at is not None else "nothing") + ", not " + what)
            sys.exit(1)
    else:
        node = wait(lambda: find(name, role), 20)
    if node is None:
        print("not found: " + what)
        sys.exit(1)
    if state:
        wait(lambda: state in states(node), 15)
    print("\t".join([step, node.getRoleName(), ",".join(states(node)), node.description, ",".join(actions(node))]))
    sys.stdout.flush()
    if verb == "press":
        node.queryAction().doAction(0)
    elif verb == "click":
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", "--sync", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"])
)";

struct Reading {
    std::string role;
    std::set<std::string> states;
    std::string description;
    std::vector<std::string> actions;
};

struct ReaderRun {
    bool completed = false;                  // every step found what it looked for
    std::map<std::string, Reading> readings; // by step
    std::string output;
};

std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream stream(text);
    for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

ReaderRun runReader(const QProcessEnvironment& environment, const QStringList& steps) {
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start("/usr/bin/python3",
                 QStringList{"-c", QString(ApplicationEnvSupport::pallimorApplications) + readerSteps} + steps);
    if (!reader.waitForFinished(180'000)) {
        reader.kill();
        reader.waitForFinished();
    }
    ReaderRun run;
    run.output = reader.readAllStandardOutput().toStdString();
    run.completed = reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0;
    for (const std::string& line : splitAt(run.output, '\n')) {
        std::vector<std::string> fields = splitAt(line, '\t');
        if (fields.size() != 5) continue;
        std::vector<std::string> states = splitAt(fields[2], ',');
        run.readings[fields[0]] = {fields[1], {states.begin(), states.end()}, fields[3], splitAt(fields[4], ',')};
    }
    run.output += reader.readAllStandardError().toStdString();
    return run;
}

// What one step is to read: its role, states it has and lacks, whether it offers an action other than taking the
// focus, and its description.
struct Expected {
    std::string step;
    std::optional<std::string> role;
    std::vector<std::string> has;
    std::vector<std::string> lacks;
    std::optional<bool> pressable;
    std::optional<std::string> description;
};

void expectReadings(const ReaderRun& run, const std::vector<Expected>& expected) {
    for (const Expected& wanted : expected) {
        SCOPED_TRACE(wanted.step);
        auto found = run.readings.find(wanted.step);
        ASSERT_NE(found, run.readings.end()) << run.output;
        const Reading& reading = found->second;
        EXPECT_EQ(reading.role, wanted.role.value_or(reading.role));
        for (const std::string& state : wanted.has) EXPECT_EQ(reading.states.count(state), 1u) << state;
        for (const std::string& state : wanted.lacks) EXPECT_EQ(reading.states.count(state), 0u) << state;
        const bool pressable =
            std::any_of(reading.actions.begin(), reading.actions.end(),
                        [](const std::string& action) { return !action.empty() && action != "SetFocus"; });
        EXPECT_EQ(pressable, wanted.pressable.value_or(pressable));
        EXPECT_EQ(reading.description, wanted.description.value_or(reading.description));
    }
}

// The name of the sound server's default input, as the application lists it.
std::string defaultMicrophoneName() {
    const std::string id = TestSupport::pactl({"get-default-source"});
    for (const auto& device : App::MicLevelMonitor::enumerateDevices())
        if (device.id == id) return device.name;
    return {};
}

class ScreenReaderEnv : public ApplicationEnv {
protected:
    void SetUp() override {
        ApplicationEnv::SetUp();
        accessible = true;
    }

    ReaderRun read(const QStringList& steps) const { return runReader(environment(), steps); }

    // Opens the tray icon's popover. The icon is looked for once: it stays where the tray put it.
    void clickTrayIcon() {
        if (!trayIcon) {
            for (const auto& candidate : waitForOurWindows("Pallimor"))
                if (geometry(candidate).height <= 48) trayIcon = geometry(candidate); // not the panel of a take
        }
        ASSERT_TRUE(trayIcon) << "no tray icon";
        xdotool({"mousemove", "--sync", QString::number(trayIcon->x + trayIcon->width / 2),
                 QString::number(trayIcon->y + trayIcon->height / 2), "click", "1"});
    }

    // Hands the running application a bundle of the editor fixture's recording; its editor window opens.
    void openEditor(const std::string& title) {
        Editor::ProjectStore other(temp / "elsewhere");
        fs::copy_file(TestSupport::editorFixture().screenVideo, temp / "take.mp4");
        const auto id = Platform::newUuidString();
        other.create({(temp / "take.mp4").string(), std::nullopt, std::nullopt, std::nullopt, "take"}, id, title,
                     "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z", std::nullopt);
        const fs::path bundle = temp / "work" / (title + ".pallimor");
        App::PallimorDocument::exportProject(other, id, bundle);
        auto handed = pallimor({QString::fromStdString(bundle.string())});
        ASSERT_EQ(handed.status, 0) << handed.err;
        ASSERT_EQ(waitForOurWindows("Pallimor \u2014 " + title, 60'000).size(), 1u)
            << application.readAllStandardError().toStdString();
    }

    std::optional<Geometry> trayIcon;
};

} // namespace

// With one microphone the popover names it as text, with nothing to open; with two it offers a menu whose check mark
// is on the microphone in use (the default input, none being chosen), and a pick through the reader closes the menu
// as a pick with the pointer does.
TEST_F(ScreenReaderEnv, ThePopoversMicrophoneIsANameOrAMenuWithTheOneInUseChecked) {
    const std::string inUse = defaultMicrophoneName();
    ASSERT_FALSE(inUse.empty());
    startTray();
    startApplication();
    clickTrayIcon();
    ASSERT_EQ(waitForOurWindows("Pallimor Recorder").size(), 1u);
    const QString only = QString::fromStdString("read:" + inUse);
    ReaderRun one = read({only});
    ASSERT_TRUE(one.completed) << one.output;
    // A source another suite left on the shared sound server makes two: then the name is a menu too.
    const bool alone = App::MicLevelMonitor::enumerateDevices().size() == 1;
    expectReadings(one, {{only.toStdString(), alone ? "label" : "push button", {}, {}, !alone, {}}});

    xdotool({"key", "Escape"});
    QElapsedTimer waited;
    waited.start();
    while (!waitForOurWindows("Pallimor Recorder", 0).empty() && waited.elapsed() < 20'000) QThread::msleep(100);
    ASSERT_TRUE(waitForOurWindows("Pallimor Recorder", 0).empty());
    TestSupport::PulseTestSource second;
    clickTrayIcon();
    ASSERT_EQ(waitForOurWindows("Pallimor Recorder").size(), 1u);
    const std::string checked = "read:" + inUse + "@menu item#checked";
    const std::string other = "press:" + second.name() + "@menu item";
    ReaderRun two =
        read({QString::fromStdString("press:" + inUse + "@push button"), QString::fromStdString(checked),
              QString::fromStdString(other), QString::fromStdString("gone:" + second.name() + "@menu item")});
    EXPECT_TRUE(two.completed) << "the menu closed after the pick: " << two.output;
    expectReadings(
        two, {{checked, "menu item", {"checked"}, {}, true, {}}, {other, "menu item", {}, {"checked"}, true, {}}});
}

// The voiceover panel's microphone reads and works as the popover's: with two microphones a menu whose check mark is
// on the microphone in use (the default input, none being chosen). The keys reach it from the record button, which
// has the focus when the panel opens, and Space opens the menu; the reader's press opens it too, a pick through the
// reader closes it, and the input moves to the picked microphone, whose name the picker then reads.
TEST_F(ScreenReaderEnv, TheVoiceoverPanelsMicrophoneIsAMenuWithTheOneInUseChecked) {
    const std::string inUse = defaultMicrophoneName();
    ASSERT_FALSE(inUse.empty());
    TestSupport::PulseTestSource second;
    startApplication();
    openEditor("Voiceover microphone");
    // The keys go to the panel once its window has the focus, which the window manager gives it in its own time.
    const std::string panelReady = "read:Record a voiceover from the playhead@push button#focused";
    const std::string focused = "read:" + inUse + "@push button#focused";
    const std::string picker = "press:" + inUse + "@push button";
    const std::string checked = "read:" + inUse + "@menu item#checked";
    const std::string other = "press:" + second.name() + "@menu item";
    const std::string picked = "read:" + second.name() + "@push button";
    const auto steps = [](std::initializer_list<std::string> list) {
        QStringList made;
        for (const std::string& step : list) made << QString::fromStdString(step);
        return made;
    };
    ReaderRun run = read(steps({"press:Add audio", "press:Record voiceover@menu item", panelReady, "key:shift+Tab",
                                focused, "key:space", checked, "key:Escape", "gone:" + inUse + "@menu item", picker,
                                checked, other, "gone:" + second.name() + "@menu item", picked}));
    EXPECT_TRUE(run.completed) << run.output << application.readAllStandardError().toStdString();
    expectReadings(run, {{panelReady, "push button", {"focused"}, {}, true, {}},
                         {focused, "push button", {"focused"}, {}, true, {}},
                         {picker, "push button", {}, {}, true, {}},
                         {checked, "menu item", {"checked"}, {}, true, {}},
                         {other, "menu item", {}, {"checked"}, true, {}},
                         {picked, "push button", {}, {}, true, {}}});
}

// The editor as a reader meets it. Each case is the reader's steps and what they read: an inspector tab reads as
// selected while it shows; the background swatches are named in words; the speed menu's hint and the add-audio menu's
// heading are text, not items to press; the speed button reads the speed it shows, and the one picked from its menu; a
// pick through the reader closes the add-audio menu; a clip clicked on the timeline reads as selected.
TEST_F(ScreenReaderEnv, TheEditorsTabsSwatchesMenusAndClipsReadAsTheyShow) {
    startApplication();
    openEditor("Read aloud");
    const struct Case {
        const char* what;
        QStringList steps;
        std::vector<Expected> expected;
    } cases[] = {
        {"swatches", // pressed while the Zoom tab shows: no other object is called Background
         {"press:Background", "read:Studio blue", "read:Electric blue", "read:No background"},
         {{"read:Studio blue", "radio button", {}, {}, true, {}},
          {"read:Electric blue", "radio button", {}, {}, true, {}},
          {"read:No background", "radio button", {}, {}, true, {}}}},
        {"tabs",
         {"press:Cursor", "read:Cursor@page tab#selected", "read:Background@page tab", "read:Zoom@page tab"},
         {{"read:Cursor@page tab#selected", "page tab", {"selectable", "selected"}, {}, true, {}},
          {"read:Background@page tab", "page tab", {"selectable"}, {"selected"}, true, {}},
          {"read:Zoom@page tab", "page tab", {"selectable"}, {"selected"}, true, {}}}},
        {"speed hint",
         {"press:Clip speed 1\u00d7@push button", "read:1.5\u00d7@menu item", "read:Press S to step through speeds",
          "key:Escape", "gone:1.5\u00d7@menu item"},
         {{"read:1.5\u00d7@menu item", "menu item", {}, {}, true, {}},
          {"read:Press S to step through speeds", "label", {}, {}, false, {}}}},
        {"the speed button reads the speed it shows",
         {"press:Clip speed 1\u00d7@push button", "press:1.5\u00d7@menu item", "read:Clip speed 1.5\u00d7@push button",
          "press:Clip speed 1.5\u00d7@push button", "press:1\u00d7*@menu item", "read:Clip speed 1\u00d7@push button"},
         {{"read:Clip speed 1.5\u00d7@push button", "push button", {"enabled"}, {}, true, {}},
          {"read:Clip speed 1\u00d7@push button", "push button", {"enabled"}, {}, true, {}}}},
        {"music heading",
         {"press:Add audio", "read:Background music", "read:Browse the music library\u2026", "key:Escape",
          "gone:Background music"},
         {{"read:Background music", "heading", {}, {}, false, {}},
          {"read:Browse the music library\u2026", "menu item", {}, {}, true, {}}}},
        {"selected clip",
         {"read:Clip 1,*", "click:Clip 1,*", "read:Clip 1,*#selected"},
         {{"read:Clip 1,*", {}, {"selectable"}, {"selected"}, {}, {}},
          {"read:Clip 1,*#selected", {}, {"selectable", "selected"}, {}, {}, {}}}},
        {"a pick closes the add-audio menu",
         {"press:Add audio", "press:Record voiceover@menu item", "gone:Song from your computer\u2026"},
         {{"press:Record voiceover@menu item", "menu item", {"enabled"}, {}, true, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderRun run = read(c.steps);
        EXPECT_TRUE(run.completed) << run.output << application.readAllStandardError().toStdString();
        expectReadings(run, c.expected);
    }
}

// The Settings window's shortcut control is found by its name and tells the shortcut it holds.
TEST_F(ScreenReaderEnv, TheGlobalShortcutTellsItsShortcut) {
    startApplication();
    ASSERT_FALSE(waitForOurWindows("Pallimor Library").empty());
    xdotool({"key", "ctrl+comma"});
    ReaderRun run = read({"read:Global shortcut@push button"});
    ASSERT_TRUE(run.completed) << run.output << application.readAllStandardError().toStdString();
    expectReadings(run, {{"read:Global shortcut@push button", "push button", {}, {}, true, "Ctrl+Shift+R"}});
}

// The library as a reader goes through it without a mouse, with more projects than the window shows: from the
// search field Tab comes to the newest project and Down goes on through every one, each heard by its title and
// described by the rest of its row; Return opens one in its editor; back in the library, the Delete key asks to
// delete another, the question's Delete removes it, and the focus goes on to the project that takes its place.
TEST_F(ScreenReaderEnv, TheLibrarysProjectsAreReachedOpenedAndDeletedFromTheKeyboard) {
    const std::vector<std::string> newestFirst{"Harbour walk",  "Kitchen tour", "Quarterly review",
                                               "Budget sketch", "Garden plan",  "Station notes"};
    for (size_t i = 0; i < newestFirst.size(); ++i)
        addProject(newestFirst[i], "2024-03-0" + std::to_string(9 - i) + "T09:00:00Z");
    // On a desktop the window manager gives the library the keyboard back when the question goes.
    startWindowManager();
    startApplication();
    ASSERT_EQ(waitForOurWindows("Pallimor Library").size(), 1u);

    QStringList steps{"tab:Newest first", "key:Tab"};
    for (size_t i = 0; i < newestFirst.size(); ++i) {
        if (i > 0) steps << "key:Down";
        steps << QString::fromStdString("focused:" + newestFirst[i] + "@push button");
    }
    ReaderRun reached = read(steps);
    ASSERT_TRUE(reached.completed) << reached.output << application.readAllStandardError().toStdString();
    for (const std::string& title : newestFirst) {
        SCOPED_TRACE(title);
        const auto reading = reached.readings.find("focused:" + title + "@push button");
        ASSERT_NE(reading, reached.readings.end());
        EXPECT_EQ(reading->second.states.count("focusable"), 1u);
        EXPECT_NE(reading->second.description.find("Mar "), std::string::npos) << "the meta line's date";
    }

    ReaderRun opened = read({"key:Up", "key:Up", "key:Up", "key:Up", "focused:Kitchen tour@push button", "key:Return"});
    ASSERT_TRUE(opened.completed) << opened.output << application.readAllStandardError().toStdString();
    ASSERT_EQ(waitForOurWindows("Pallimor \u2014 Kitchen tour", 60'000).size(), 1u)
        << application.readAllStandardError().toStdString();

    ReaderRun deleted =
        read({"key:ctrl+l", "focused:Kitchen tour@push button", "key:Down", "key:Down",
              "focused:Budget sketch@push button", "key:Delete", "read:Delete \u201CBudget sketch\u201D?",
              "press:Delete@push button", "gone:Budget sketch@push button", "focused:Garden plan@push button"});
    EXPECT_TRUE(deleted.completed) << deleted.output << application.readAllStandardError().toStdString();
    Editor::ProjectStore store(PallimorCloud::PallimorConfig::projectsDirectory());
    std::vector<std::string> left;
    for (const auto& item : store.projects()) left.push_back(item.title);
    EXPECT_EQ(std::count(left.begin(), left.end(), "Budget sketch"), 0);
    EXPECT_EQ(left.size(), newestFirst.size() - 1);
}

namespace {

// Reads the library's list through AT-SPI, as a reader's walk of the window meets it: the list (role "list", named
// "All projects…", on screen) and each of its items in order. Prints "list, name, child count", then for each item
// "item, role, name, index in its parent, showing or off screen", separated by tabs; exits 1 without a list.
constexpr const char* listDump = R"(
import sys, time, pyatspi

def library_list():
    for app in applications():
        stack = [app]
        while stack:
            node = stack.pop()
            try:
                if node.getRoleName() == "list" and node.name.startswith("All projects") and \
                        node.getState().contains(pyatspi.STATE_SHOWING):
                    return node
                stack.extend(child for child in node if child is not None)
            except Exception:
                pass
    return None

deadline = time.time() + 30
found = library_list()
while found is None and time.time() < deadline:
    time.sleep(0.3)
    found = library_list()
if found is None:
    print("no list")
    sys.exit(1)
print("\t".join(["list", found.name, str(found.childCount)]))
for child in found:
    showing = child.getState().contains(pyatspi.STATE_SHOWING)
    print("\t".join(["item", child.getRoleName(), child.name, str(child.getIndexInParent()),
                     "showing" if showing else "off screen"]))
)";

std::vector<std::vector<std::string>> dumpLibraryList(const QProcessEnvironment& environment, std::string& output) {
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start("/usr/bin/python3",
                 QStringList{"-c", QString(ApplicationEnvSupport::pallimorApplications) + listDump});
    if (!reader.waitForFinished(90'000)) {
        reader.kill();
        reader.waitForFinished();
    }
    output = reader.readAllStandardOutput().toStdString();
    std::vector<std::vector<std::string>> lines;
    for (const std::string& line : splitAt(output, '\n'))
        if (!line.empty()) lines.push_back(splitAt(line, '\t'));
    output += reader.readAllStandardError().toStdString();
    return lines;
}

} // namespace

// A reader's walk of the library finds its list by the header's words and count, and in it every project in the
// list's order, those out of view as off screen: after End and Page Up have made the last rows before those between
// them, the tree still holds all ten in order.
TEST_F(ScreenReaderEnv, TheLibrarysListHoldsEveryProjectInOrder) {
    std::vector<std::string> newestFirst;
    for (int i = 0; i < 10; ++i) newestFirst.push_back("Take " + std::to_string(10 - i));
    for (int i = 0; i < 10; ++i)
        addProject(newestFirst[size_t(i)], QString::asprintf("2024-03-%02dT09:00:00Z", 10 - i).toStdString());
    startApplication();
    ASSERT_EQ(waitForOurWindows("Pallimor Library").size(), 1u);
    ReaderRun keys = read({"tab:Newest first", "key:Tab", "focused:Take 10@push button", "key:End",
                           "focused:Take 1@push button", "key:Prior", "focused:Take 4@push button"});
    ASSERT_TRUE(keys.completed) << keys.output << application.readAllStandardError().toStdString();

    std::string output;
    const auto lines = dumpLibraryList(environment(), output);
    ASSERT_EQ(lines.size(), 11u) << output;
    EXPECT_EQ(lines[0], (std::vector<std::string>{"list", "All projects, 10 projects", "10"}));
    std::vector<std::string> titles;
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(output);
        ASSERT_EQ(lines[i].size(), 5u);
        EXPECT_EQ(lines[i][1], "list item");
        EXPECT_EQ(lines[i][3], std::to_string(i - 1)) << "its place in its parent";
        titles.push_back(lines[i][2]);
    }
    EXPECT_EQ(titles, newestFirst);
    EXPECT_EQ(lines[1][4], "off screen") << "the first, scrolled away";
    EXPECT_EQ(lines[7][4], "showing") << "the one with the focus";
}

// A person who works by the keys alone takes a project from the library to an exported movie, the reader telling
// them where they are, without a pointer event from start to end. Tab alone brings them to each control they use (the
// sort, the timeline, the captions tab and switch, "Save to file" and "Save…"), the focus heard after every press;
// Return opens the project; on the timeline Return selects the clip under the playhead, which the timeline's
// description names, T splits it, Alt+Right moves the selection to the second piece, Delete deletes it and Ctrl+Z
// brings it back; on the inspector's captions tab Space turns captions on; Return on "Save to file", on "Save…" and
// in the save dialog exports with every default; Escape closes the panel and Ctrl+W the window. The movie lands in
// the videos folder and plays.
TEST_F(ScreenReaderEnv, TheEditorTakesAProjectToAnExportedMovieByKeysAlone) {
    const fs::path videos = temp / "home" / "Videos";
    fs::create_directories(videos);
    addProject("Harbour walk");
    startWindowManager();
    startApplication();
    ASSERT_EQ(waitForOurWindows("Pallimor Library").size(), 1u);
    const auto run = [this](const QStringList& steps) {
        ReaderRun done = read(steps);
        EXPECT_TRUE(done.completed) << done.output << application.readAllStandardError().toStdString();
        return done;
    };
    ASSERT_TRUE(run({"tab:Newest first", "key:Tab", "focused:Harbour walk@push button", "key:Return"}).completed);
    const std::string editor = "Pallimor \u2014 Harbour walk";
    ASSERT_EQ(waitForOurWindows(editor, 60'000).size(), 1u) << application.readAllStandardError().toStdString();

    // Two seconds in, Return selects the one clip, and the timeline says so.
    ReaderRun selected = run({"tab:Timeline", "key:shift+Right", "key:shift+Right", "key:Return",
                              "read:Clip 1,*#selected", "focused:Timeline"});
    ASSERT_TRUE(selected.completed);
    const auto heard = selected.readings.find("focused:Timeline");
    ASSERT_NE(heard, selected.readings.end());
    EXPECT_EQ(heard->second.description.rfind("Clip 1 selected", 0), 0u) << heard->second.description;

    ReaderRun moved = run({"key:t", "read:Clip 2,*", "key:alt+Right", "read:Clip 2,*#selected", "focused:Timeline"});
    ASSERT_TRUE(moved.completed);
    const auto second = moved.readings.find("focused:Timeline");
    ASSERT_NE(second, moved.readings.end());
    EXPECT_EQ(second->second.description.rfind("Clip 2 selected", 0), 0u) << second->second.description;
    ASSERT_TRUE(run({"key:Delete", "gone:Clip 2,*", "key:ctrl+z", "read:Clip 2,*"}).completed)
        << "the piece went and came back";

    // The captions switch, reached by Tab from the timeline; turning captions on transcribes the recording, which a
    // person waits for before exporting.
    ReaderRun captions =
        run({"tab:Captions@page tab", "key:Return", "read:Captions@page tab#selected", "tab:Show captions", "key:space",
             "read:Show captions#checked", "gone:Checking for speech\u2026", "gone:Transcribing*"});
    ASSERT_TRUE(captions.completed);
    expectReadings(captions, {{"read:Show captions#checked", "check box", {"checked"}, {}, true, {}}});

    ASSERT_TRUE(run({"tab:Save to file@push button", "key:Return", "read:Save\u2026@push button",
                     "tab:Save\u2026@push button", "key:Return", "focused:*@text", "key:Return"})
                    .completed);
    std::optional<fs::path> movie;
    const auto written = [&] {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(videos, ignored))
            if (entry.path().extension() == ".mp4") movie = entry.path();
        return movie.has_value();
    };
    ASSERT_TRUE(ApplicationEnvSupport::waitUntil(written, 180'000)) << application.readAllStandardError().toStdString();
    ASSERT_TRUE(run({"read:Saved *", "key:Escape", "gone:Saved *", "key:ctrl+w"}).completed);
    EXPECT_TRUE(waitForOurWindowCount(editor, 0, 60'000).empty()) << "Ctrl+W closed the editor";

    const auto probed = TestSupport::probe(*movie);
    ASSERT_TRUE(probed.opened) << probed.errors;
    bool video = false;
    for (const auto& stream : probed.streams) video = video || stream.value("codec_type", "") == "video";
    EXPECT_TRUE(video) << probed.streams.dump();
    EXPECT_GT(std::stod(probed.format.value("duration", "0")), 0.0) << probed.format.dump();
}
