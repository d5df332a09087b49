#pragma once

// The project library window: 940 × 640 at first, never smaller than 720 × 480, showing ProjectLibraryView over
// the library model. Every activation of the window (coming back to it from another) refreshes the model, so
// projects made or deleted elsewhere appear and go. Closing hides the window; the window, the model and the view
// live on and are shown again. The view follows the desktop's light or dark setting live.
//
// Main thread.

#include "app/Common/WindowFactories.h"
#include "app/Library/ProjectLibraryModel.h"

#include <memory>

namespace App {

class Appearance;
class ProjectLibraryView;

class ProjectLibraryWindowController : public QObject, public LibraryWindow {
    Q_OBJECT

public:
    ProjectLibraryWindowController(std::unique_ptr<ProjectLibraryModel> model, LibraryHooks hooks,
                                   QObject* parent = nullptr);
    ~ProjectLibraryWindowController() override;

    QWidget* window() override;
    void refresh() override { model_->refresh(); }
    void rebuild(const ProjectLibraryToast& toast) override { model_->rebuild(toast); }

    ProjectLibraryModel& model() { return *model_; }
    ProjectLibraryView& view() { return *view_; }

    // The application's library: the store on the per-scope projects folder, deleting media only inside the
    // recordings folders.
    static std::unique_ptr<LibraryWindow> make(LibraryHooks hooks);

private:
    class Frame;

    std::unique_ptr<ProjectLibraryModel> model_;
    LibraryHooks hooks_;
    std::unique_ptr<Frame> frame_;
    ProjectLibraryView* view_ = nullptr;
    Appearance* appearance_ = nullptr;
};

} // namespace App
