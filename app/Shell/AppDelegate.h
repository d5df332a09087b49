#pragma once

// The application's launch sequence and the door for what it is asked to open.
//
// When launching finishes it makes the menu-bar controller (tray icon, popovers, recorder, record shortcut),
// shows the library (or, on a first run, the first-run window), starts the resume of unfinished uploads and the
// sweep for interrupted takes, and puts the application's desktop entry in place. What it is asked to open (the
// command line's items, then those of later starts) is queued until then and handled one request at a time,
// in the order the requests came: project bundles are imported, "pallimor:" addresses finish a waiting sign-in.
// A bundle already waiting or being imported, or imported in the last few seconds, is not taken again (a
// double-click that started the program twice, a desktop that both starts it and calls it over the bus, two `Open`
// calls back to back): each is imported once per hand-over. Bundles are compared by their folder's path with every
// link resolved (found on the thread pool), so one bundle handed through a linked folder, or spelt as `handedPath`
// tells alike, is one bundle. A request of sign-in callbacks alone needs no window, and is handled before launching
// has finished when it comes first.
//
// Main thread.

#include "app/Common/WindowFactories.h"

#include <QCoroTask>
#include <QObject>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace App {

class MenuBarController;

class AppDelegate : public QObject {
    Q_OBJECT

public:
    // A bundle handled this recently is taken for the same hand-over arriving again.
    static constexpr std::chrono::seconds repeatWindow{5};

    explicit AppDelegate(WindowFactories factories, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Empty until launching has finished.
    MenuBarController* controller() const { return controller_.get(); }

    void applicationDidFinishLaunching();
    // Items as `SingleInstance::openItems` gives them.
    void open(std::vector<std::string> items);
    // False for a request of sign-in callbacks alone, which reach their sign-in without the application.
    static bool needsApplication(const std::vector<std::string>& items);
    // No request waits or is being handled.
    bool idle() const { return arriving_.empty() && !admitting_ && pending_.empty() && !draining_; }

signals:
    // Every request received so far has been handled (tests wait for it).
    void openQueueDrained();

private:
    // A request's items, each with the name it is told apart by (see `open`).
    struct Request {
        std::vector<std::string> items;
        std::vector<std::string> keys;
    };

    QCoro::Task<void> admit();
    // Queues the request without the bundles already waiting, under way or imported lately.
    void enqueue(std::vector<std::string> items, const std::vector<std::string>& keys);
    QCoro::Task<void> drain();
    QCoro::Task<void> handle(std::vector<std::string> items);
    // Forgets bundles handled longer than `repeatWindow` ago; true when `bundle` is still remembered.
    bool importedLately(const std::string& bundle);

    WindowFactories factories_;
    std::unique_ptr<MenuBarController> controller_;
    // Requests whose bundles are still being told apart, in the order they came.
    std::deque<std::vector<std::string>> arriving_;
    bool admitting_ = false;
    std::deque<Request> pending_;
    // The keys of the items of `pending_` and of the request being handled.
    std::multiset<std::string> underWay_;
    // Keys of the bundles of the requests handled lately, with when each request ended.
    std::map<std::string, std::chrono::steady_clock::time_point> imported_;
    bool draining_ = false;
};

} // namespace App
