#pragma once

// When the application launches (tray icon, library or first-run window), and where the requests to open go.
//
// A start from a menu or a command line launches at once; what it was started with and what later starts and the
// session bus hand over go to the delegate, which keeps them until launching has finished.
//
// A start by the session bus ("pallimor --gapplication-service", the command of the bus's service file) comes
// when a desktop activates the application's entry and no instance runs; the bus calls the process as soon as it
// holds the application's bus name. It shows nothing before its first request, from the bus or from a later start
// over the local channel, and that request decides:
//  - a plain activation launches the application, as a start from the menu does;
//  - items launch it and are handed to it, as a start with them on its command line does;
//  - sign-in callbacks alone are handed to the sign-in waiting for them (a `pallimor login`) without launching,
//    after which the process ends, as a start with the callback on its command line ends;
//  - a call that hands nothing on (an action, addresses of no use here) ends the process, and so does no request
//    within `idleLimit`.
// Once launched, requests go to the application as they would to one started from the menu.
//
// Main thread.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <string>
#include <vector>

namespace App {

class AppDelegate;

class ApplicationLaunch : public QObject {
    Q_OBJECT

public:
    enum class When { now, atFirstRequest };

    static constexpr const char* serviceOption = "--gapplication-service";
    // A bus caller gives up after 25 s unless it says otherwise: a call that has not come by then is not coming.
    static constexpr std::chrono::milliseconds idleLimit{25'000};

    // The start the session bus makes: the service option and nothing else.
    static bool isServiceStart(const std::vector<std::string>& arguments);

    ApplicationLaunch(AppDelegate& delegate, When when, QObject* parent = nullptr);

    // A start's, a later start's or the bus's items; none for a plain activation.
    void request(std::vector<std::string> items);
    // A bus call that handed nothing on.
    void emptyCall();

signals:
    // A start by the bus that has nothing (left) to do: the process is to end.
    void nothingToDo();

private:
    void launch();
    void endWhenIdle();

    AppDelegate& delegate_;
    bool launching_ = false;
    QTimer idle_;
};

} // namespace App
