#pragma once

// Owns the editor's floating "Voiceover" panel: a small utility window over the panel view and its session. The
// editor window's controller makes one the first time a voiceover is asked for, places and shows the panel and
// opens the session; closing the panel (its close button) closes the session, which saves a take that is still
// recording. The panel and the session stay for the next showing, with their settings.
//
// Main thread only.

#include <QObject>
#include <QPointer>

#include "app/Common/PMPalette.h"

#include <memory>

class QWidget;

namespace App {

class EditorViewModel;
class VoiceoverSession;

class VoiceoverPanelController : public QObject {
    Q_OBJECT

public:
    // Builds the panel (not shown) and the session (not opened) for the editor window `parent`.
    VoiceoverPanelController(EditorViewModel& viewModel, QWidget* parent, ColorScheme scheme = ColorScheme::light);
    ~VoiceoverPanelController() override;

    VoiceoverSession& session() const { return *session_; }
    QWidget* panel() const;
    // The editor window, while it exists.
    QWidget* parentWindow() const { return parent_; }

private:
    class Panel;

    void panelWillClose();

    std::unique_ptr<VoiceoverSession> session_;
    std::unique_ptr<Panel> panel_;
    QPointer<QWidget> parent_;
};

} // namespace App
