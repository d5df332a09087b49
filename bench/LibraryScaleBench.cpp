// A library of 1,000 and of 10,000 projects, each with its own recording (a one-second movie, linked under a name of
// its own), opened in the library window on the offscreen platform: from `refresh` until every row shows its
// recording's length and picture size, the time to the listing, the time to the complete list, and the main thread's
// longest hold meanwhile (it should stay within a frame, 16 ms, for any size). Then a second refresh of the same
// files, which the library has read already. A list not complete within the cap is reported as such, with the hold
// measured until then.
//
//   build/bench/LibraryScaleBench [cap in seconds, 600 unless given]

#include "app/Library/ProjectLibraryModel.h"
#include "app/Library/ProjectLibraryWindowController.h"

#include "Editor/Project/ProjectIndex.h"
#include "Editor/Project/ProjectStore.h"
#include "bench/LibraryBenchFolder.h"
#include "bench/MainThreadHold.h"

#include <QApplication>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace App;

namespace {

std::string numbered(int i) {
    char text[16];
    std::snprintf(text, sizeof text, "%06d", i);
    return text;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// One project made by the store, its document copied under new ids, names and dates, and the index written once:
// the store's own create rewrites the whole index each time, which for ten thousand would take longer than the run.
void fillStore(const fs::path& folder, const fs::path& media, const fs::path& movie, int count) {
    Editor::ProjectStore store(folder);
    const std::string firstId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    Editor::RecordingHandoffFields fields;
    fields.screenVideoPath = (media / ("Take " + numbered(0) + ".mp4")).string();
    fs::create_hard_link(movie, fields.screenVideoPath);
    store.create(fields, firstId, "Project " + numbered(0), "2026-01-01T10:00:00Z", "2026-01-01T10:00:00Z",
                 std::nullopt);
    std::stringstream read;
    read << std::ifstream(folder / (firstId + ".json")).rdbuf();
    const std::string model = read.str();
    for (int i = 1; i < count; ++i) {
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
        fs::create_hard_link(movie, media / ("Take " + numbered(i) + ".mp4"));
        char date[32];
        std::snprintf(date, sizeof date, "2026-%02d-%02dT%02d:00:00Z", 1 + i % 12, 1 + i % 28, i % 24);
        std::string document = model;
        replaceAll(document, firstId, id);
        replaceAll(document, numbered(0), numbered(i));
        replaceAll(document, "2026-01-01T10:00:00Z", date);
        std::ofstream(folder / (id + ".json")) << document;
    }
    Editor::ProjectIndex::read(folder).write();
}

bool complete(const ProjectLibraryViewState& state, int count) {
    if (int(state.rows.size()) != count) return false;
    return std::all_of(state.rows.begin(), state.rows.end(), [](const auto& row) { return row.durationText; });
}

// Refreshes and waits for the complete list: prints the time to the listing, to the complete list and the hold.
void measureRefresh(ProjectLibraryWindowController& library, ProjectLibraryModel& model, int count, double capMs,
                    const char* which) {
    bool listed = false;
    bool finished = false;
    double listedMs = -1;
    Bench::HoldMeter meter;
    auto onListed = QObject::connect(&model, &ProjectLibraryModel::refreshed, [&] {
        listed = true;
        listedMs = meter.elapsedMs();
    });
    auto onFinished = QObject::connect(&model, &ProjectLibraryModel::enrichmentFinished, [&] { finished = true; });
    library.refresh();
    while (!(listed && finished && complete(model.state(), count)) && meter.elapsedMs() < capMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double totalMs = meter.elapsedMs();
    const double holdMs = meter.longestMs();
    QObject::disconnect(onListed);
    QObject::disconnect(onFinished);
    if (listed && finished)
        std::printf("%d projects, %s: listed in %.0f ms, complete in %.0f ms, the main thread held at most %.1f ms\n",
                    count, which, listedMs, totalMs, holdMs);
    else
        std::printf("%d projects, %s: NOT complete after %.0f ms (listed: %s), the main thread held at most %.1f ms\n",
                    count, which, totalMs, listed ? "yes" : "no", holdMs);
}

void measureLibrary(const fs::path& folder, const fs::path& movie, int count, double capMs) {
    const fs::path projects = folder / ("projects-" + std::to_string(count));
    const fs::path media = folder / ("media-" + std::to_string(count));
    fs::create_directories(media);
    fillStore(projects, media, movie, count);
    auto made = std::make_unique<ProjectLibraryModel>(Editor::ProjectStore(projects),
                                                      [media] { return std::vector<fs::path>{media}; });
    ProjectLibraryModel& model = *made;
    ProjectLibraryWindowController library(std::move(made), {});
    library.window()->show();
    QCoreApplication::processEvents();
    measureRefresh(library, model, count, capMs, "first refresh");
    measureRefresh(library, model, count, capMs, "second refresh");
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder = Bench::libraryBenchFolder("library-scale");
    QApplication application(argc, argv);
    const double capMs = (argc > 1 ? std::atof(argv[1]) : 600) * 1000;
    const fs::path movie = Bench::makeLibraryBenchMovie(folder);
    if (movie.empty()) {
        std::fprintf(stderr, "could not make the movie\n");
        return 1;
    }
    for (int count : {1000, 10000}) measureLibrary(folder, movie, count, capMs);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
