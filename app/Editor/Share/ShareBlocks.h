#pragma once

// The pieces the share panel is assembled from: status and spinner lines, the link row and its chip, the progress
// block, the grey cards (information, value tile, failure detail), the video placeholder, the quality toggle and
// the full-width buttons; and the texts they format. Each widget is built from its arguments alone; the spinner
// line and the progress block also take new values in place, since they change while a share runs.
//
// GUI thread only; the text functions are pure.

#include "Editor/Media/EditorTimelineData.h"
#include "app/Common/PMPalette.h"
#include "app/Editor/Common/EditorButton.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace App {
class ProgressLine;
}

namespace App::ShareBlocks {

// A spinner beside a wrapping text.
class SpinnerLine : public QWidget {
public:
    SpinnerLine(const QString& text, const PMPalette& palette);
    void setText(const QString& text);

private:
    QLabel* text_;
};

// The progress bar over its label and, when there is one, a detail at the trailing end.
class ProgressBlock : public QWidget {
public:
    ProgressBlock(double progress, const QString& label, const std::optional<QString>& detail,
                  const PMPalette& palette);
    // A detail given to a block made without one (or none to one made with one) is left out: that is another block.
    void setValues(double progress, const QString& label, const std::optional<QString>& detail);

private:
    ProgressLine* bar_;
    QLabel* label_;
    QLabel* detail_ = nullptr;
};

// "%d:%02d" of whole minutes and seconds; minutes are not folded into hours. A negative count reads 0:00.
QString durationText(int64_t milliseconds);
// The link without its scheme; "—" without a link.
QString linkText(const std::optional<std::string>& url);
// The whole percent of a progress label: 100 from 1 up, else the fraction (0 below 0 or for no number) times 100
// rounded half away from zero.
int percent(double progress);
// The formatted size of 2 bytes or more; "—" otherwise.
QString sizeText(std::optional<int64_t> bytes);
// "1080p · 1:30" (720p for that quality, 1080p for the others), then " · " and the size when it is above 1 byte.
QString metaLine(Editor::EditorExportQuality quality, int64_t durationMs, std::optional<int64_t> uploadedSizeBytes);

QWidget* thumbnailPreview(int64_t durationMs, const PMPalette& palette);
QWidget* infoBox(const QString& text, const PMPalette& palette);
QWidget* statTile(const QString& value, const QString& caption, const PMPalette& palette);
// Null for a text that is blank once trimmed: nothing is drawn then.
QWidget* failureDetail(const QString& text, const PMPalette& palette);
QWidget* qualityToggle(Editor::EditorExportQuality quality,
                       const std::function<void(Editor::EditorExportQuality)>& setQuality, const PMPalette& palette);
SpinnerLine* spinnerLine(const QString& text, const PMPalette& palette);
QWidget* statusLine(const std::string& symbol, const QString& text, const QColor& color);
// A chip with an action is a filled button; without one an outlined, inert label.
QWidget* linkRow(const QString& link, const QString& chip, std::function<void()> chipAction, const PMPalette& palette);
ProgressBlock* progressBlock(double progress, const QString& label, const std::optional<QString>& detail,
                             const PMPalette& palette);
// Explanations (11.5, `text3`) and the reassurance (12 semibold, `sage`) wrap at their width.
QWidget* explanation(const QString& text, const PMPalette& palette);
QWidget* reassurance(const PMPalette& palette);

EditorButton* primary(const QString& title, const std::string& icon, std::function<void()> action,
                      const PMPalette& palette);
EditorButton* secondary(const QString& title, std::function<void()> action, const PMPalette& palette);

} // namespace App::ShareBlocks
