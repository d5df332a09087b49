#pragma once

// The picture at the start of a library row: the shared hatched panel (LibraryThumbnailCache) and, once the
// recording's length is known, that length in a pill in the bottom-left corner. It reads no file and shows no
// frame of the recording, so a long list costs only drawing.

#include "app/Common/PMPalette.h"

#include <QWidget>

#include <optional>
#include <string>

namespace App {

class LibraryThumbnail : public QWidget {
public:
    // `waitForPanel`: paint the panel at once when it is not cached (still images); otherwise a plain panel shows
    // until the pool has painted it.
    LibraryThumbnail(std::optional<std::string> durationText, bool interruptedAccent, ColorScheme scheme,
                     bool waitForPanel, QWidget* parent = nullptr);

    void setContent(std::optional<std::string> durationText, bool interruptedAccent, ColorScheme scheme);
    // Whether the finished panel has been drawn (not the plain stand-in).
    bool showsPanel() const { return showsPanel_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintPill(QPainter& painter);

    std::optional<std::string> durationText_;
    bool interruptedAccent_;
    ColorScheme scheme_;
    bool waitForPanel_;
    bool showsPanel_ = false;
};

} // namespace App
