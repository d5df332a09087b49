#pragma once

// The facecam bubble: the camera's live picture in a circle with a white border and a coral ring, at the bottom of
// its panel, and above it a small dark bar of three controls (hide, mirror, size) that shows only while the
// pointer is over the view. A secondary click on the bubble offers the sizes too. The view draws the model's size
// and mirroring and the feed's newest picture; it keeps only its hover state and a drag in progress. Dragging the
// view anywhere but on a control moves its window.
//
// Main thread only.

#include "app/Overlays/FacecamBubbleSize.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QAbstractButton;
class QMenu;

namespace App {

class CameraPreviewFeed;
class FacecamBubbleModel;
class OverlayShape;

class FacecamBubbleView : public QWidget {
public:
    static constexpr int sidePadding = 12;
    static constexpr int bottomPadding = 14;
    static constexpr int barSpacing = 8;
    static constexpr int ringWidth = 3;
    static constexpr int borderWidth = 3;

    FacecamBubbleView(FacecamBubbleModel& model, CameraPreviewFeed& feed, QWidget* parent = nullptr);
    ~FacecamBubbleView() override;

    bool hovering() const { return hovering_; }
    void setHovering(bool hovering);
    // The bubble's circle (without its ring) and the control bar's rounded rectangle, in the view.
    QRectF bubbleRect() const;
    QRectF barRect() const;
    // The controls in their order: hide, mirror, size.
    QAbstractButton* control(int index) const { return controls_[size_t(index)]; }
    // The size items, the current one with a checkmark: the size control's menu and the bubble's context menu.
    QMenu* makeSizeMenu(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void layoutControls();
    void paintBar(QPainter& painter) const;
    void paintBubble(QPainter& painter) const;

    FacecamBubbleModel& model_;
    CameraPreviewFeed& feed_;
    std::array<QAbstractButton*, 3> controls_{};
    bool hovering_ = false;
    OverlayShape* shape_ = nullptr;
    std::optional<QPoint> dragOffset_; // from the pointer to the window's corner, in root pixels
};

} // namespace App
