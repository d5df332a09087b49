#pragma once

// A recorder model over a folder of its own: its settings file, recordings folder and project store, with
// surfaces that record what the model asked to show instead of showing it.

#include "app/Recorder/RecorderModel.h"

#include "tests/support/Gate.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QSettings>

#include <functional>
#include <memory>
#include <vector>

namespace RecorderTest {

class Surfaces : public App::RecorderWindows {
public:
    QCoro::Task<std::optional<App::AreaChoice>> chooseArea() override {
        ++areaRequests;
        auto passing = areaGate.pass();
        co_await std::move(passing);
        co_return areaChoice;
    }
    void showHUD() override { hudVisible = true; }
    void hideHUD() override { hudVisible = false; }
    bool isHUDVisible() const override { return hudVisible; }
    void openEditor(const App::EditorOpenRequest& request, std::function<void()> closed) override {
        editors.push_back(request);
        closers.push_back(std::move(closed));
    }
    QCoro::Task<int> runAlert(App::RecorderAlert alert) override {
        alerts.push_back(alert);
        co_return answer;
    }
    void revealFolder(const std::filesystem::path& folder) override { revealed.push_back(folder); }

    TestSupport::Gate areaGate;
    std::optional<App::AreaChoice> areaChoice;
    int areaRequests = 0;
    bool hudVisible = false;
    std::vector<App::EditorOpenRequest> editors;
    std::vector<std::function<void()>> closers;
    std::vector<App::RecorderAlert> alerts;
    int answer = 1;
    std::vector<std::filesystem::path> revealed;
};

// Whether a bench's model reads the free space of the real volume, or is told there is plenty: a take's tests must
// not start failing on a machine whose disk happens to be nearly full.
enum class FreeSpace { plenty, measured };

struct Bench {
    explicit Bench(App::RecorderModel::Dependencies dependencies = {}, FreeSpace freeSpace = FreeSpace::plenty) {
        if (freeSpace == FreeSpace::plenty && !dependencies.freeBytes) dependencies.freeBytes = 1'000'000'000'000;
        settings->setValue("com.pallimor.pref.saveLocation", QString::fromStdString(recordings().string()));
        dependencies.surfaces = surfaces;
        dependencies.settings = settings;
        dependencies.projectsDirectory = folder / "projects";
        model = std::make_unique<App::RecorderModel>(std::move(dependencies), nullptr);
    }

    std::filesystem::path recordings() const { return folder / "Videos"; }
    Editor::ProjectStore store() const { return Editor::ProjectStore(folder / "projects"); }

    TestSupport::TempDir folder;
    std::shared_ptr<QSettings> settings =
        std::make_shared<QSettings>(QString::fromStdString((folder / "settings.ini").string()), QSettings::IniFormat);
    std::shared_ptr<Surfaces> surfaces = std::make_shared<Surfaces>();
    std::unique_ptr<App::RecorderModel> model;
};

// How long a test waits for the model: a minute, since takes start slowly on a busy machine.
inline constexpr int takeDeadlineMs = 60'000;

} // namespace RecorderTest
