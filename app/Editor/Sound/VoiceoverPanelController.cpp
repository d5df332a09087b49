#include "app/Editor/Sound/VoiceoverPanelController.h"

#include "app/Common/ButtonKeys.h"
#include "app/Common/CloseKeys.h"
#include "app/Common/Detached.h"
#include "app/Editor/Sound/EditorVoiceoverLink.h"
#include "app/Editor/Sound/VoiceoverPanelView.h"
#include "app/Editor/Sound/VoiceoverSession.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace App {

class VoiceoverPanelController::Panel : public QWidget {
public:
    Panel(VoiceoverPanelController& owner, QWidget* parent)
        : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        owner_.panelWillClose();
    }

    // Ctrl+W closes the panel as its close button does, keeping a take that is recording; Escape closes it only
    // between takes, so that a stray press never ends one.
    void keyPressEvent(QKeyEvent* event) override {
        const bool closeKey = CloseKeys::matches(*event);
        const bool escape = event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
        if (closeKey || (escape && owner_.session().panelState().phase.kind == VoiceoverPhase::Kind::idle)) {
            event->accept();
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    VoiceoverPanelController& owner_;
};

VoiceoverPanelController::VoiceoverPanelController(EditorViewModel& viewModel, QWidget* parent, ColorScheme scheme)
    : session_(std::make_unique<VoiceoverSession>(std::make_shared<EditorVoiceoverLink>(viewModel))), parent_(parent) {
    // A tool window of the editor window: it floats above it and goes with it.
    panel_ = std::make_unique<Panel>(*this, parent);
    panel_->setObjectName("voiceoverPanelWindow");
    panel_->setWindowTitle("Voiceover");
    panel_->setAccessibleName("Voiceover");
    ButtonKeys::pressOnReturn(*panel_);
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* view = new VoiceoverPanelView(session_->panelState(), session_->panelActions(), scheme);
    layout->addWidget(view);
    connect(session_.get(), &VoiceoverSession::changed, view, [this, view] { view->setState(session_->panelState()); });
}

VoiceoverPanelController::~VoiceoverPanelController() {
    // The panel's view watches the session: it goes first.
    panel_.reset();
}

QWidget* VoiceoverPanelController::panel() const { return panel_.get(); }

void VoiceoverPanelController::panelWillClose() {
    // The panel is gone from the screen at once; a take still recording is saved and committed shortly after.
    runDetached(session_->close());
}

} // namespace App
