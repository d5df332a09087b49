#pragma once

// The first-run window: a borderless, transparent top-level window whose content is the first-run view, rebuilt
// from its model's state on every change and on every change of the desktop's light or dark setting. The user
// drags it by its background; its own close light hides it without completing the first run, and so does Escape.
// Each step opens with the keyboard's focus on its main button (`OnboardingView::mainButton`), which Return and
// Enter press as Space does; the same step shown anew keeps the focus on the control of the same name.
//
// The record step's buttons ask the owner (`startRecording`) for a take, which steps the window aside (`stepAside`)
// once its checks let it start, as it does for a take asked for any other way; the first run is complete (`finish`)
// once the owner sees the take really recording, not before: a start that is refused leaves the window showing, and
// one that ends without a take after the window stepped aside brings it back (`comeBack`), the first run to be done
// again.
//
// Main thread.

#include "app/Common/WindowFactories.h"
#include "app/Onboarding/OnboardingModel.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QMessageBox;
class QWidget;

namespace App {

class Appearance;
class OnboardingView;

class OnboardingWindowController : public QObject, public OnboardingWindow {
    Q_OBJECT

public:
    explicit OnboardingWindowController(
        OnboardingModel::Environment environment = OnboardingModel::Environment::standard(),
        Appearance* appearance = nullptr);
    ~OnboardingWindowController() override;

    void show() override;
    void finish() override;
    void stepAside() override;
    void comeBack() override;
    bool isLive() const override { return live_; }

    static std::unique_ptr<OnboardingWindow> make();

    QWidget* window() const { return window_.get(); }
    OnboardingModel& model() { return *model_; }
    OnboardingView* view() const { return view_; }

    static constexpr const char* completedKey = "com.pallimor.hasCompletedOnboarding";
    static constexpr const char* windowTitle = "Welcome to Pallimor";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the model's state on the view it has, or on a new one when the state calls for other widgets.
    void refresh();
    void rebuild();
    void fitWindow();
    void showGrantHint(PermissionKind kind);
    static void relaunch();

    std::shared_ptr<QSettings> defaults_;
    std::unique_ptr<QWidget> window_;
    OnboardingModel* model_ = nullptr;
    Appearance* appearance_ = nullptr;
    OnboardingView* view_ = nullptr;
    QPointer<QMessageBox> grantHint_;
    bool live_ = false;
    // Hidden for a take while it showed: it comes back should the take not start.
    bool steppedAside_ = false;
};

} // namespace App
