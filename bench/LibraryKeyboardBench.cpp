// What moving through a library of a thousand projects from the keyboard costs, and what it would cost to make
// every row at once instead, so that a screen reader and Tab would find them all without moving: the window opened
// with one screen of rows; every row made up front; the focus moved with Down from the first row to the last (each
// row made as the focus reaches it, the list scrolled to it); a new state after that walk (a project renamed), when
// all its rows are made. Times on the offscreen platform, main thread; run it as `build/bench/LibraryKeyboardBench`.

#include "app/Library/ProjectLibraryList.h"
#include "app/Library/ProjectLibraryRowView.h"
#include "app/Library/ProjectLibraryView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace App;

namespace {

constexpr int projectCount = 1000;

ProjectLibraryViewState thousandProjects() {
    const auto now = std::chrono::system_clock::now();
    std::vector<ProjectLibraryEntry> entries;
    for (int i = 0; i < projectCount; ++i) {
        ProjectLibraryEntry entry;
        entry.id = "p" + std::to_string(i);
        entry.title = "Project " + std::to_string(i);
        entry.createdAt = now - std::chrono::minutes(i);
        entry.durationSeconds = 30 + i % 600;
        entry.sizeBytes = 1'000'000LL * (1 + i % 900);
        entry.hasLiveLink = i % 3 == 0;
        entries.push_back(entry);
    }
    return ProjectLibraryViewState::make(entries, "", now, std::nullopt, LibrarySort::newestFirst);
}

std::unique_ptr<ProjectLibraryView> openView(const ProjectLibraryViewState& state) {
    auto view = std::make_unique<ProjectLibraryView>(state, ProjectLibraryActions::none(), true, ColorScheme::light);
    view->resize(940, 640);
    view->show();
    QApplication::setActiveWindow(view.get());
    return view;
}

double millisecondsSince(const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; }

size_t widgetsIn(const QWidget& view) { return size_t(view.findChildren<QWidget*>().size()); }

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    const ProjectLibraryViewState state = thousandProjects();

    openView(state).reset(); // fonts, palettes and the thumbnail panels, made once for both ways

    QElapsedTimer clock;
    clock.start();
    auto lazy = openView(state);
    QCoreApplication::processEvents();
    std::printf("open, rows made as they show: %.1f ms, %zu widgets\n", millisecondsSince(clock), widgetsIn(*lazy));

    clock.restart();
    auto eager = openView(state);
    for (const auto& row : state.rows) eager->list()->rowView(row.id);
    QCoreApplication::processEvents();
    std::printf("open, every row made up front: %.1f ms, %zu widgets\n", millisecondsSince(clock), widgetsIn(*eager));
    eager.reset();

    QApplication::setActiveWindow(lazy.get());
    lazy->list()->focusRow(0);
    double slowest = 0;
    clock.restart();
    for (int i = 1; i < projectCount; ++i) {
        QElapsedTimer step;
        step.start();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &down);
        slowest = std::max(slowest, millisecondsSince(step));
    }
    const double walk = millisecondsSince(clock);
    const auto* last = lazy->list()->rowView(state.rows.back().id);
    const bool reachedLast = last && QApplication::focusWidget() == last->openButton();
    std::printf("Down from the first row to the last: %.1f ms, %.3f ms a row, slowest %.2f ms (%s)\n", walk,
                walk / (projectCount - 1), slowest, reachedLast ? "reached the last row" : "did NOT reach the last");

    ProjectLibraryViewState renamed = state;
    renamed.rows[projectCount / 2].title = "Renamed";
    clock.restart();
    lazy->setState(renamed);
    std::printf("a new state with every row made: %.2f ms\n", millisecondsSince(clock));
    return reachedLast ? 0 : 1;
}
