// How long a library of 500 projects takes to show its first screen of rows with their thumbnails: from making
// the window (model, view, store read on the pool, thumbnails painted on the pool) to the moment every row on
// screen has drawn its finished thumbnail. The budget is one second on two cores: run it as
// `taskset -c 0,1 build/bench/LibraryOpenBench`. Each run starts with a cold thumbnail cache; the media
// enrichment runs alongside, as it does in the application. The reference is the store's own read of the list.

#include "app/Library/LibraryThumbnail.h"
#include "app/Library/LibraryThumbnailCache.h"
#include "app/Library/ProjectLibraryList.h"
#include "app/Library/ProjectLibraryRowView.h"
#include "app/Library/ProjectLibraryView.h"
#include "app/Library/ProjectLibraryWindowController.h"

#include "bench/LibraryBenchFolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QUuid>

#include <cstdio>

namespace fs = std::filesystem;
using namespace App;

namespace {

constexpr int projectCount = 500;

void fillStore(const Editor::ProjectStore& store, const fs::path& media, const fs::path& movie) {
    for (int i = 0; i < projectCount; ++i) {
        auto id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        fs::path take = media / ("Take " + std::to_string(i) + ".mp4");
        fs::create_hard_link(movie, take);
        Editor::RecordingHandoffFields fields;
        fields.screenVideoPath = take.string();
        char date[32];
        std::snprintf(date, sizeof date, "2026-%02d-%02dT%02d:00:00Z", 1 + i % 12, 1 + i % 28, i % 24);
        store.create(fields, id, "Project " + std::to_string(i), date, date,
                     i % 7 == 0 ? std::optional<std::string>("recording stopped unexpectedly") : std::nullopt);
    }
}

bool firstScreenShown(ProjectLibraryView& view) {
    auto rows = view.list()->visibleRows();
    if (rows.empty()) return false;
    for (auto* row : rows)
        if (!row->thumbnail()->showsPanel()) return false;
    return true;
}

double openLibraryMs(const Editor::ProjectStore& store, const fs::path& media) {
    LibraryThumbnailCache::shared().clear();
    QElapsedTimer clock;
    clock.start();
    auto model = std::make_unique<ProjectLibraryModel>(store, [media] { return std::vector<fs::path>{media}; });
    ProjectLibraryWindowController library(std::move(model), {});
    library.window()->show();
    library.refresh();
    while (!firstScreenShown(library.view())) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        library.window()->repaint(); // the offscreen platform paints only when asked
        if (clock.elapsed() > 30'000) return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

double readListMs(const Editor::ProjectStore& store) {
    QElapsedTimer clock;
    clock.start();
    auto items = store.projects();
    return items.size() == projectCount ? double(clock.nsecsElapsed()) / 1e6 : -1;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = Bench::libraryBenchFolder("library");
    QApplication application(argc, argv);
    fs::create_directories(folder / "media");
    const fs::path movie = Bench::makeLibraryBenchMovie(folder);
    if (movie.empty()) {
        std::fprintf(stderr, "could not make the movie\n");
        return 1;
    }
    Editor::ProjectStore store(folder / "projects");
    fillStore(store, folder / "media", movie);
    std::printf("cores available: %d\n", QThread::idealThreadCount());
    std::printf("reference, the store's list of %d projects: %.1f ms\n", projectCount, readListMs(store));
    int failures = 0;
    for (int run = 0; run < 5; ++run) {
        double ms = openLibraryMs(store, folder / "media");
        bool within = ms >= 0 && ms <= 1000;
        failures += within ? 0 : 1;
        std::printf("run %d: first screen of rows with thumbnails in %.1f ms (%s the 1000 ms budget)\n", run + 1, ms,
                    within ? "within" : "over");
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return failures == 0 ? 0 : 2;
}
