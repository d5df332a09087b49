#pragma once

// One editor window: it sizes and makes the window, hosts the editor's root view (`EditorView`) for one view model,
// handles the window's keys and the timeline's wheel and pinch, opens the voiceover panel beside the window on
// request, and tears everything down in a fixed order when the window closes.
//
// Closing hides the window at once and then, in this order: removes the key and wheel handling, closes the
// voiceover session (a take still recording, or still being saved, is saved and committed first), stops the voice
// clean-up and caption queues, awaits the autosave's last write, and calls `onClose` last — so that whoever drops
// the controller there drops it only once the last edit is on disk (or its write failed).
//
// Keys: Ctrl+W closes the window as its close button does. A focused control keeps the keys it uses (Space, Return
// and Enter press a button, the arrows, Page Up and Down, Home and End move a slider); Escape closes the export or
// share panel when one shows; every other key of the window goes to the editor's map (`EditorKeyCommands`), so Space
// plays and pauses wherever the focus is on no control. Return and Enter press the window's buttons (`ButtonKeys`).
//
// A window whose recording could not be opened shows the failure notice in its canvas; its "Try again" runs the
// opening again through `reopen` and replaces the view model (and the root view) with the new one.
//
// A project renamed in the library while its window is open is renamed in the view model (`rename`), and the
// window's title follows the model's name from then on. Each time the window becomes active it has the autosave look
// whether the project's document is still there, so that files removed meanwhile show as a deleted project.
//
// Main thread only.

#include <QObject>
#include <QPointer>

#include "app/Common/PMPalette.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QWheelEvent;
class QWidget;

namespace App {

class EditorViewModel;
class VoiceoverPanelController;

class EditorWindowController : public QObject {
    Q_OBJECT

public:
    // Opens the window's recording again (for "Try again").
    using Reopen = std::function<QCoro::Task<std::unique_ptr<EditorViewModel>>()>;
    // Performs the editor's key command for the event, if it is one; true when it was one (then swallowed).
    using KeyCommands = std::function<bool(EditorViewModel& viewModel, const QKeyEvent& event, bool isTyping)>;

    static constexpr int widestContent = 1512;
    static constexpr int tallestContent = 982;
    static constexpr int minimumWidth = 1120;
    static constexpr int minimumHeight = 760;

    // Builds the window (not shown: the caller brings it forward). Takes the view model.
    EditorWindowController(std::unique_ptr<EditorViewModel> viewModel, const QString& title,
                           std::function<void()> onClose, Reopen reopen = {});
    ~EditorWindowController() override;

    QWidget* window() const;
    EditorViewModel& viewModel() const { return *viewModel_; }
    // The voiceover panel's controller once it was asked for.
    VoiceoverPanelController* voiceover() const { return voiceover_.get(); }
    bool isClosing() const { return closing_; }

    // Replaces what the window shows; the window owns the widget.
    void setContent(QWidget* content);
    // Another key table than the editor's own (`EditorKeyCommands`).
    void setKeyCommands(KeyCommands commands) { keyCommands_ = std::move(commands); }

    // Brings the window forward and gives it the keyboard.
    void raise();
    // Shows the voiceover panel at the window's top right and opens its session.
    void showVoiceover();
    // Closes the window as its close button does.
    void close();

    // The content size for a screen's visible area: at most 1512 x 982.
    static QSize contentSize(std::optional<QSize> visibleArea);
    // A project's window title: "Pallimor — " and the name its editor shows.
    static QString projectTitle(const std::string& shownName);

signals:
    // The close sequence has ended (after `onClose`).
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Window;

    void installContent();
    void setTitle(const QString& title);
    void retry();
    void windowWillClose();
    void windowActivated();
    static QCoro::Task<void> closeSequence(QPointer<EditorWindowController> self);
    bool belongsToWindow(QObject* watched) const;
    bool handleKey(QObject* watched, QKeyEvent& event);
    bool handleWheel(QWheelEvent& event);
    bool handleMagnify(double magnification);
    ColorScheme scheme() const;

    std::unique_ptr<Window> window_;
    std::function<void()> onClose_;
    std::unique_ptr<EditorViewModel> viewModel_;
    Reopen reopen_;
    KeyCommands keyCommands_;
    std::unique_ptr<VoiceoverPanelController> voiceover_;
    bool filtering_ = false;
    bool closing_ = false;
    bool reopening_ = false;
};

} // namespace App
