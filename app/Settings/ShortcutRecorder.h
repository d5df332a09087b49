#pragma once

// The control that records the global record shortcut. It shows the stored shortcut ("Not set" when there is
// none); a click starts recording ("Type shortcut…"), the next key pressed together with Control, Alt or Super
// is stored under the name at once (which moves the grab), Escape or a click elsewhere cancels, and Backspace or
// Delete while recording clears the shortcut. Each stored change is reported through `changed`.
//
// Main thread.

#include "app/Common/PMPalette.h"

#include <QAbstractButton>
#include <QKeySequence>

#include <functional>
#include <optional>
#include <string>

namespace App {

class GlobalShortcuts;

class ShortcutRecorder : public QAbstractButton {
public:
    ShortcutRecorder(GlobalShortcuts& shortcuts, std::string name, const PMPalette& palette,
                     std::function<void(std::optional<QKeySequence>)> changed, QWidget* parent = nullptr);

    bool isRecording() const { return recording_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void startRecording();
    void stopRecording();
    void store(std::optional<QKeySequence> shortcut);
    // Shows `shownText` on the control and to a screen reader.
    void showText();
    QString shownText() const;

    GlobalShortcuts& shortcuts_;
    std::string name_;
    const PMPalette& palette_;
    std::function<void(std::optional<QKeySequence>)> changed_;
    bool recording_ = false;
};

} // namespace App
