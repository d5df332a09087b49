#include "app/Editor/Window/EditorWindowController.h"

#include "app/Common/Appearance.h"
#include "app/Common/ButtonKeys.h"
#include "app/Common/ChoiceGroup.h"
#include "app/Common/Detached.h"
#include "app/Common/PresentWindow.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Sound/VoiceoverPanelController.h"
#include "app/Editor/Sound/VoiceoverSession.h"
#include "app/Editor/Window/EditorKeyCommands.h"
#include "app/Editor/Window/EditorView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace App {

namespace {

// Where the voiceover panel sits: its right edge inside the window's, its top below the header and the tool row.
constexpr int voiceoverRightInset = 16;
constexpr int voiceoverTopOffset = 54 + 70;
// A wheel notch moves this many "lines", as a precise scroll moves pixels.
constexpr double wheelNotch = 120;
constexpr double zoomPerLine = 8;
constexpr double panPerLine = 10;
constexpr double zoomRate = 0.01;
constexpr double fullyZoomedOut = 1.0001;
constexpr double shortestSpan = 30;

bool isTextInput(QWidget* widget) {
    return qobject_cast<QLineEdit*>(widget) || qobject_cast<QTextEdit*>(widget) ||
           qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QAbstractSpinBox*>(widget);
}

bool isSliderKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

// Whether the focused control uses the key itself, as the platform's controls do: Space, Return and Enter press a
// button (a tab, a switch, a menu button), the arrows, Page Up and Down, Home and End move a slider, and the arrows,
// Home and End move through a group of options. Such a key is not the editor's while that control has the focus; with
// modifiers, or on any other widget, the editor's map holds.
bool focusedControlTakes(const QWidget* focus, const QKeyEvent& event) {
    if (!focus || (event.modifiers() & ~Qt::KeypadModifier)) return false;
    if (ChoiceGroup::takesKey(*focus, event)) return true;
    const int key = event.key();
    if (qobject_cast<const QAbstractButton*>(focus))
        return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    return qobject_cast<const QAbstractSlider*>(focus) && isSliderKey(key);
}

// The editor's key table, unless the window was given another.
bool editorKeyCommand(EditorViewModel& model, const QKeyEvent& event, bool isTyping) {
    auto command = EditorKeyCommands::command(event, isTyping);
    if (!command) return false;
    EditorKeyCommands::perform(model, *command);
    return true;
}

} // namespace

class EditorWindowController::Window : public QWidget {
public:
    explicit Window(EditorWindowController& owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->accept();
        owner_.windowWillClose();
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) owner_.windowActivated();
        return QWidget::event(event);
    }

private:
    EditorWindowController& owner_;
};

EditorWindowController::EditorWindowController(std::unique_ptr<EditorViewModel> viewModel, const QString& title,
                                               std::function<void()> onClose, Reopen reopen)
    : onClose_(std::move(onClose)), viewModel_(std::move(viewModel)), reopen_(std::move(reopen)) {
    window_ = std::make_unique<Window>(*this);
    window_->setObjectName("editorWindow");
    setTitle(title);
    window_->setMinimumSize(minimumWidth, minimumHeight);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
    QSize size = contentSize(screen ? std::optional<QSize>(screen->availableGeometry().size()) : std::nullopt);
    window_->resize(size.expandedTo(QSize(minimumWidth, minimumHeight)));
    if (screen) window_->move(screen->availableGeometry().center() - window_->rect().center());
    new QVBoxLayout(window_.get());
    window_->layout()->setContentsMargins(0, 0, 0, 0);
    installContent();
    // Before the window's own key handling, whose filter must come first: a voiceover take holds back every key.
    ButtonKeys::pressOnReturn(*window_);
    qApp->installEventFilter(this);
    filtering_ = true;
}

EditorWindowController::~EditorWindowController() {
    if (filtering_) qApp->removeEventFilter(this);
    // The panel's session holds the view model weakly, and the window's content watches the model: both go first.
    voiceover_.reset();
    window_.reset();
}

QWidget* EditorWindowController::window() const { return window_.get(); }

QString EditorWindowController::projectTitle(const std::string& shownName) {
    return QStringLiteral("Pallimor \u2014 ") + QString::fromStdString(shownName);
}

void EditorWindowController::setTitle(const QString& title) {
    window_->setWindowTitle(title);
    window_->setAccessibleName(title);
}

QSize EditorWindowController::contentSize(std::optional<QSize> visibleArea) {
    if (!visibleArea) return {widestContent, tallestContent};
    return {std::min(visibleArea->width(), widestContent), std::min(visibleArea->height(), tallestContent)};
}

ColorScheme EditorWindowController::scheme() const {
    static Appearance* appearance = new Appearance(QDBusConnection::sessionBus(), qApp);
    return appearance->colorScheme();
}

void EditorWindowController::installContent() {
    QPointer<EditorWindowController> self(this);
    viewModel_->openVoiceover = [self] {
        if (self) self->showVoiceover();
    };
    connect(viewModel_.get(), &EditorViewModel::renamed, this,
            [this] { setTitle(projectTitle(viewModel_->sourceName())); });
    auto* view = new EditorView(*viewModel_, scheme(), EditorViewOptions{});
    view->setTryAgain([self] {
        if (self) self->retry();
    });
    setContent(view);
}

void EditorWindowController::setContent(QWidget* content) {
    auto* layout = window_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) old->deleteLater();
        delete item;
    }
    content->setParent(window_.get());
    layout->addWidget(content);
}

void EditorWindowController::raise() { presentWindow(*window_); }

void EditorWindowController::close() { window_->close(); }

// --- Try again

void EditorWindowController::retry() {
    if (!reopen_ || reopening_ || closing_) return;
    reopening_ = true;
    auto again = [](QPointer<EditorWindowController> self) -> QCoro::Task<void> {
        auto opening = self->reopen_();
        std::unique_ptr<EditorViewModel> model = co_await std::move(opening);
        if (!self) co_return;
        self->reopening_ = false;
        if (self->closing_ || !model) co_return;
        // The old model's panel and session are for a recording that never opened; a new one is made on request.
        self->voiceover_.reset();
        self->viewModel_ = std::move(model);
        self->installContent();
    };
    runDetached(again(QPointer<EditorWindowController>(this)));
}

// --- The voiceover panel

void EditorWindowController::showVoiceover() {
    if (closing_) return;
    if (!voiceover_) voiceover_ = std::make_unique<VoiceoverPanelController>(*viewModel_, window_.get());
    if (!voiceover_->parentWindow()) return;
    QWidget* panel = voiceover_->panel();
    if (!panel->isVisible()) {
        panel->adjustSize();
        const QRect parent = window_->frameGeometry();
        panel->move(parent.right() + 1 - panel->width() - voiceoverRightInset, parent.top() + voiceoverTopOffset);
    }
    presentWindow(*panel);
    voiceover_->session().open();
}

// --- Coming back to the window

void EditorWindowController::windowActivated() {
    // The person may come back from the file manager, where they removed the project's files.
    if (auto* autosave = viewModel_->autosave(); autosave && !closing_) runDetached(autosave->checkProject());
}

// --- Closing

void EditorWindowController::windowWillClose() {
    if (closing_) return;
    closing_ = true;
    runDetached(closeSequence(QPointer<EditorWindowController>(this)));
}

QCoro::Task<void> EditorWindowController::closeSequence(QPointer<EditorWindowController> self) {
    // An import still copying undoes its own add and removes what it copied once it ends.
    self->viewModel_->notices().cancelImports();
    if (self->filtering_) {
        qApp->removeEventFilter(self);
        self->filtering_ = false;
    }
    if (self->voiceover_) {
        auto closing = self->voiceover_->session().close();
        co_await std::move(closing);
        if (!self) co_return;
        self->voiceover_->panel()->hide();
    }
    self->viewModel_->voiceCleanup().stop();
    self->viewModel_->captionJobs().stop();
    if (auto* autosave = self->viewModel_->autosave()) {
        auto flushing = autosave->flush();
        co_await std::move(flushing);
        if (!self) co_return;
    }
    // `onClose` may drop this controller: nothing of it is touched afterwards.
    emit self->closed();
    auto onClose = self->onClose_;
    if (onClose) onClose();
}

// --- Keys, wheel and pinch

bool EditorWindowController::belongsToWindow(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) {
        auto* window = qobject_cast<QWindow*>(watched);
        return window && window_->windowHandle() == window;
    }
    return widget->window() == window_.get();
}

bool EditorWindowController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(watched, *static_cast<QKeyEvent*>(event));
    case QEvent::Wheel:
    case QEvent::NativeGesture: {
        // Taken here, the event is also marked accepted: Qt offers an ignored wheel or pinch to each parent in turn,
        // and every offer would pass this filter again (a pinch would zoom once per widget level).
        bool taken = false;
        if (belongsToWindow(watched) && qobject_cast<QWidget*>(watched)) {
            if (event->type() == QEvent::Wheel) {
                taken = handleWheel(*static_cast<QWheelEvent*>(event));
            } else {
                auto* gesture = static_cast<QNativeGestureEvent*>(event);
                taken = gesture->gestureType() == Qt::ZoomNativeGesture && handleMagnify(gesture->value());
            }
        }
        if (taken) event->accept();
        return taken;
    }
    default:
        return false;
    }
}

bool EditorWindowController::handleKey(QObject* watched, QKeyEvent& event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const bool inPanel = voiceover_ && widget->window() == voiceover_->panel();
    if (voiceover_ && voiceover_->session().takeRun().phase().kind != VoiceoverPhase::Kind::idle &&
        (inPanel || widget->window() == window_.get())) {
        if (event.key() == Qt::Key_Space || event.key() == Qt::Key_Escape) {
            voiceover_->session().takeRun().stopFromKey();
            return true;
        }
        if (event.modifiers() & Qt::ControlModifier) return event.key() == Qt::Key_Z;
        return true;
    }
    if (widget->window() != window_.get()) return false;
    if (event.matches(QKeySequence::Close)) {
        close();
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    if (widget == focus && focusedControlTakes(focus, event)) return false;
    const bool typing = isTextInput(focus);
    if (!typing && event.key() == Qt::Key_Escape && event.modifiers() == Qt::NoModifier) {
        auto* view = window_->findChild<EditorView*>();
        if (view && view->closeSidePanel()) return true;
    }
    if (keyCommands_) return keyCommands_(*viewModel_, event, typing);
    return editorKeyCommand(*viewModel_, event, typing);
}

bool EditorWindowController::handleMagnify(double magnification) {
    return viewModel_->timelineView().magnify(magnification);
}

bool EditorWindowController::handleWheel(QWheelEvent& event) {
    EditorViewModel& model = *viewModel_;
    const auto pointer = model.timelineView().pointer();
    if (!model.isReady() || !pointer || !(model.coordinator()->timeline().outputDuration() > 0)) return false;
    const bool precise = !event.pixelDelta().isNull();
    const QPointF delta = precise ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) / wheelNotch;
    const double span = std::max(shortestSpan, model.timelineLength()) / model.timelineView().zoom();
    if (event.modifiers() & Qt::ControlModifier) {
        if (delta.y() == 0) return true;
        const double anchor = model.timelineView().start() + pointer->first * span;
        const double d = precise ? delta.y() : zoomPerLine * delta.y();
        model.timelineView().setZoom(model.timelineView().zoom() * std::exp(zoomRate * d), anchor);
        return true;
    }
    double h = delta.x();
    if (h == 0 && (event.modifiers() & Qt::ShiftModifier)) h = delta.y();
    if (h == 0 || model.timelineView().zoom() <= fullyZoomedOut) return false;
    const double d = precise ? h : panPerLine * h;
    model.timelineView().setStart(model.timelineView().start() - d / std::max(pointer->second, 1.0) * span);
    model.timelineView().clamp();
    return true;
}

} // namespace App
