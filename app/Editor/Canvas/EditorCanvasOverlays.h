#pragma once

// What the canvas shows besides the stage: the analysing message over a dimmed stage, the notice of a recording
// that could not be opened (in place of the stage), and the banner above the canvas when the recording's
// microphone track is silent. Each is built from its few inputs and keeps nothing.
//
// GUI thread only.

#include "app/Common/PMPalette.h"

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

namespace App {

class AnalyzingOverlay : public QWidget {
public:
    explicit AnalyzingOverlay(const PMPalette& palette, QWidget* parent = nullptr);
};

class NoMicBanner : public QWidget {
public:
    NoMicBanner(const PMPalette& palette, std::function<void()> onDismiss, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PMPalette& palette_;
};

class FailedToLoadEdge : public QWidget {
public:
    struct Texts {
        QString title;
        QString detail;
        std::optional<QString> path; // only with a failure record
        bool operator==(const Texts&) const = default;
    };
    // The record's texts, or the fallback title and an empty detail without one.
    static Texts texts(const std::optional<QString>& title, const std::optional<QString>& detail,
                       const std::optional<QString>& path);

    // `reveal` shows the recording (or its folder); `tryAgain` may be empty, and the button then does nothing.
    FailedToLoadEdge(Texts texts, std::function<void()> reveal, std::function<void()> tryAgain,
                     const PMPalette& palette, QWidget* parent = nullptr);
};

} // namespace App
