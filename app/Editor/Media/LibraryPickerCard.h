#pragma once

// One recording in the picker's grid: its thumbnail (the frame at one second, at most 400 × 400) with its length
// in a badge, its title and its creation date. A button: a click chooses the recording.
//
// The length and the picture are read on the thread pool the first time the card is painted, so only the cards
// that come into view read their movies; a card that is gone when the read ends drops the result. Until then,
// and for a movie that gives no frame or length, the plain placeholder stays and the badge is left out.
//
// Main thread.

#include "app/Common/PMPalette.h"
#include "app/Editor/Media/LibraryPickerRecording.h"

#include <QAbstractButton>
#include <QImage>

#include <optional>

namespace App {

class LibraryPickerCard : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr double thumbnailHeight = 104;

    LibraryPickerCard(LibraryPickerRecording recording, const PMPalette& palette, QWidget* parent = nullptr);

    const LibraryPickerRecording& recording() const { return recording_; }
    // The card's height for its content.
    static int cardHeight(bool hasDate);
    // Whether the read of the movie has ended (with or without a result).
    bool isLoaded() const { return loaded_; }
    const std::optional<QImage>& poster() const { return poster_; }
    const std::optional<double>& duration() const { return duration_; }
    // The date line: abbreviated date and short time in the user's locale.
    static QString dateText(std::chrono::system_clock::time_point date);

signals:
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void startLoading();

    LibraryPickerRecording recording_;
    const PMPalette& palette_;
    std::optional<QImage> poster_;
    std::optional<double> duration_;
    bool hovering_ = false;
    bool loading_ = false;
    bool loaded_ = false;
};

} // namespace App
