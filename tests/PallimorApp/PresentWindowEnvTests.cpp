// Windows the person minimised, brought back by the ways the application offers, in the real application on a
// display with a window manager (openbox) and a tray: the X server's own state says what the person sees.

#include "tests/PallimorApp/ApplicationEnvFixture.h"
#include "tests/PallimorApp/ScreenReaderRun.h"

#include <QString>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ApplicationEnvSupport::ApplicationEnv;
using ApplicationEnvSupport::Geometry;
using ApplicationEnvSupport::readScreen;
using ApplicationEnvSupport::waitUntil;

namespace {

class PresentWindowEnv : public ApplicationEnv {
protected:
    // The window manager is what minimises a window and gives it back.
    void SetUp() override {
        ApplicationEnv::SetUp();
        startWindowManager();
    }

    static std::string property(const std::string& window, const char* name) {
        QProcess xprop;
        xprop.start("xprop", {"-id", QString::fromStdString(window), QString::fromLatin1(name)});
        xprop.waitForFinished(30'000);
        return xprop.readAllStandardOutput().toStdString();
    }

    // Iconified, as the window manager and the X server have it.
    static bool minimised(const std::string& window) {
        return property(window, "_NET_WM_STATE").find("_NET_WM_STATE_HIDDEN") != std::string::npos ||
               property(window, "WM_STATE").find("Iconic") != std::string::npos;
    }

    // Back before the person: not iconified, and the window that has the keyboard.
    static bool presented(const std::string& window) {
        return !minimised(window) && xdotool({"getactivewindow"}) == window + "\n";
    }

    struct Opened {
        std::string editor; // its window; empty when it did not come before the person
        Geometry control;   // where the library's open control stands
    };

    // Presses the project's open control in the library as a screen reader does and waits until its editor, opened
    // for the first time (the recording is read first: up to a minute), is before the person.
    Opened openFromLibrary(const std::string& title) {
        const std::string step = "Pallimor Library > " + title + " > " + title; // the row's open control
        const auto run = readScreen(environment(), {QString::fromStdString("!" + step)});
        EXPECT_TRUE(run.completed) << run.output;
        const auto editors = waitForOurWindows("Pallimor \u2014 " + title, 60'000);
        if (!run.completed || editors.size() != 1 || !waitUntil([&] { return presented(editors[0]); })) {
            ADD_FAILURE() << "the editor did not come before the person: "
                          << application.readAllStandardError().toStdString();
            return {};
        }
        return {editors[0], run.places.at(step)};
    }

    // Whether the window manager stacks `window` above `other`.
    static bool stackedAbove(const std::string& window, const std::string& other) {
        QProcess xprop;
        xprop.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
        xprop.waitForFinished(30'000);
        // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x600003, 0x800005", bottom to top.
        const QString list = QString::fromUtf8(xprop.readAllStandardOutput()).section('#', 1);
        std::vector<unsigned long> order;
        for (const QString& id : list.split(',', Qt::SkipEmptyParts))
            order.push_back(id.trimmed().toULong(nullptr, 16));
        auto place = [&](const std::string& id) { return std::find(order.begin(), order.end(), std::stoul(id)); };
        return place(window) != order.end() && place(other) != order.end() && place(window) > place(other);
    }

    void minimise(const std::string& window) {
        xdotool({"windowminimize", QString::fromStdString(window)});
        ASSERT_TRUE(waitUntil([&] { return minimised(window); })) << property(window, "_NET_WM_STATE");
    }

    // An item of the status menu, opened with a right click on the tray icon and clicked where a screen reader says
    // it is, as a person with a mouse picks it; `item` is the name the reader reads, the row's title alone.
    void pickFromStatusMenu(const std::string& icon, const QString& item) {
        const auto place = geometry(icon);
        // The menu is a window of the application's name beside the icon.
        auto menuShows = [&] { return waitForOurWindows("Pallimor", 0).size() == 2; };
        xdotool({"mousemove", "--sync", QString::number(place.x + place.width / 2),
                 QString::number(place.y + place.height / 2), "click", "3"});
        ASSERT_TRUE(waitUntil(menuShows)) << "the status menu did not open";
        const auto run = readScreen(environment(), {item});
        ASSERT_TRUE(run.completed) << run.output;
        const auto row = run.places.at(item.toStdString());
        xdotool({"mousemove", "--sync", QString::number(row.x + row.width / 2), QString::number(row.y + row.height / 2),
                 "click", "1"});
        ASSERT_TRUE(waitUntil([&] { return !menuShows(); })) << "the menu closed";
    }
};

} // namespace

// Minimised, the library, Settings, the About box and a project's editor each come back (un-minimised, raised, with
// the keyboard) when the person asks for them again: the status menu's Library…, Settings… and About Pallimor, a
// second start of `pallimor`, and the project opened again from the library.
TEST_F(PresentWindowEnv, AMinimisedWindowComesBackWhenAskedForAgain) {
    accessible = true;
    addProject("Harbour walk");
    startTray();
    startApplication();
    const auto icons = waitForOurWindows("Pallimor");
    ASSERT_EQ(icons.size(), 1u) << "the tray icon";
    const auto libraries = waitForOurWindows("Pallimor Library");
    ASSERT_EQ(libraries.size(), 1u);
    const std::string library = libraries[0];

    minimise(library);
    EXPECT_EQ(pallimor({}).status, 0) << "a second start hands over";
    EXPECT_TRUE(waitUntil([&] { return presented(library); })) << "a second start";

    minimise(library);
    pickFromStatusMenu(icons[0], QStringLiteral("Library\u2026"));
    EXPECT_TRUE(waitUntil([&] { return presented(library); })) << "the status menu's Library\u2026";

    // Each window the status menu opens, first shown, then asked for again once minimised; one window each time.
    const struct {
        QString item;
        std::string title;
    } fromTheStatusMenu[] = {{QStringLiteral("Settings\u2026"), "Pallimor Settings"},
                             {QStringLiteral("About Pallimor"), "About Pallimor"}};
    for (const auto& each : fromTheStatusMenu) {
        SCOPED_TRACE(each.title);
        pickFromStatusMenu(icons[0], each.item);
        const auto shown = waitForOurWindows(each.title);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(waitUntil([&] { return presented(shown[0]); })) << "first shown";
        minimise(shown[0]);
        pickFromStatusMenu(icons[0], each.item);
        EXPECT_TRUE(waitUntil([&] { return presented(shown[0]); })) << "asked for again";
        EXPECT_EQ(waitForOurWindows(each.title, 0).size(), 1u) << "one window";
    }

    const std::string editor = openFromLibrary("Harbour walk").editor;
    ASSERT_FALSE(editor.empty());
    minimise(editor);
    // The library takes a second press of the same project within 0.6 s for a double click's second half; a person
    // who minimised the editor in between is slower than that, the test is not.
    QThread::msleep(700);
    const auto opened = readScreen(environment(), {"!Pallimor Library > Harbour walk"});
    ASSERT_TRUE(opened.completed) << opened.output;
    EXPECT_TRUE(waitUntil([&] { return presented(editor); })) << "the project opened again";
    EXPECT_EQ(waitForOurWindows("Pallimor \u2014 Harbour walk", 0).size(), 1u) << "one editor per project";
}

// A person with a mouse opens a minimised editor again with a double click on its project, as one opens a file: the
// window manager raises the library under the second click, and the editor still comes back in front of it,
// restored and with the keyboard.
TEST_F(PresentWindowEnv, ADoubleClickOnItsProjectBringsAMinimisedEditorBeforeTheLibrary) {
    accessible = true;
    addProject("Harbour walk");
    startApplication();
    const auto libraries = waitForOurWindows("Pallimor Library");
    ASSERT_EQ(libraries.size(), 1u);
    const auto [editor, row] = openFromLibrary("Harbour walk");
    ASSERT_FALSE(editor.empty());
    minimise(editor);
    ASSERT_TRUE(waitUntil([&] { return presented(libraries[0]); })) << "the library before the person";
    QThread::msleep(700); // the press that opened the editor is not this double click's first half

    xdotool({"mousemove", "--sync", QString::number(row.x + row.width / 2), QString::number(row.y + row.height / 2),
             "click", "--repeat", "2", "--delay", "120", "1"});
    EXPECT_TRUE(waitUntil([&] { return presented(editor); })) << "the editor, double-clicked";
    // What the window manager does with the second click comes after the first click's answer: the state that
    // stays is the one to judge.
    QThread::msleep(1500);
    EXPECT_TRUE(presented(editor)) << "the editor stays before the library";
    EXPECT_TRUE(stackedAbove(editor, libraries[0]));
}
