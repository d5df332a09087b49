#pragma once

// The editor's preview inside the canvas: the pictures the preview player hands over, each shown at its time,
// scaled to the view with the picture's aspect kept (letterboxed or pillarboxed, never cropped or stretched).
//
// A picture is kept as the player hands it over, sharing its pixels: the only copy made per frame is the scaled
// one the painter draws. The view attaches itself as the player's frame sink; a new player object (after the
// editor rebuilt its player) is attached to the same view, and setting the same player again changes nothing.
//
// The view tells its player the size in device pixels it shows the pictures at (its size times the device pixel
// ratio), as it is attached, shown and resized and as its window moves to a screen of another scale, so that the
// preview composes them at about that size rather than the movie's.
//
// Main thread only.

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "Platform/foundation/MediaTime.h"
#include "Platform/media/player/Player.h"

#include <cstdint>

namespace App {

class EditorPlayerView : public QWidget {
    Q_OBJECT

public:
    explicit EditorPlayerView(Platform::Player* player = nullptr, QWidget* parent = nullptr);
    ~EditorPlayerView() override;

    // Attaches the player unless it is already the one shown; none detaches.
    void setPlayer(Platform::Player* player);
    Platform::Player* player() const { return player_; }
    // How many times a player was attached: once per new player object.
    int attachCount() const { return attachCount_; }

    // The picture shown now and its item time; a null image before the first.
    const QImage& picture() const { return picture_; }
    Platform::MediaTime pictureTime() const { return pictureTime_; }

    // Where a picture of that size lands in a view of that size: as large as fits, centred, aspect kept.
    static QRectF fittedRect(QSizeF picture, QSizeF view);
    // The size in device pixels the pictures are shown at: the view's size times its device pixel ratio.
    QSize pictureArea() const;

signals:
    // A new picture was handed over.
    void pictureShown(Platform::MediaTime time);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showPicture(const QImage& frame, Platform::MediaTime time);
    void tellPictureArea();

    QPointer<Platform::Player> player_;
    int attachCount_ = 0;
    QImage picture_;
    Platform::MediaTime pictureTime_;
};

} // namespace App
