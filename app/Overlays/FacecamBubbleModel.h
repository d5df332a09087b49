#pragma once

// The facecam bubble's own state: its size and whether its picture is mirrored, with the two callbacks its window
// controller sets (hide the bubble; follow a newly chosen size). It lives as long as that controller, so the
// choices last for the application's run and are never saved.
//
// Main thread only; the callbacks are called there.

#include "app/Overlays/FacecamBubbleSize.h"

#include <QObject>

#include <functional>
#include <string>

namespace App {

class FacecamBubbleModel : public QObject {
    Q_OBJECT

public:
    explicit FacecamBubbleModel(QObject* parent = nullptr) : QObject(parent) {}

    FacecamBubbleSize size() const { return size_; }
    bool mirrored() const { return mirrored_; }
    void setMirrored(bool mirrored);
    void toggleMirrored() { setMirrored(!mirrored_); }
    // What the size menu does: sets the size, then runs `onResize` with it, also when it was already the size.
    void choose(FacecamBubbleSize size);
    // Why the camera could not be attached at the last show; empty when it was.
    const std::string& cameraProblem() const { return cameraProblem_; }
    void setCameraProblem(std::string problem);
    // What the hide control does.
    void hide() {
        if (onHide) onHide();
    }

    std::function<void()> onHide;
    std::function<void(FacecamBubbleSize)> onResize;

signals:
    void changed();

private:
    FacecamBubbleSize size_ = FacecamBubbleSize::medium;
    bool mirrored_ = false;
    std::string cameraProblem_;
};

} // namespace App
