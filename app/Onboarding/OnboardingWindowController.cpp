#include "app/Onboarding/OnboardingWindowController.h"

#include "Platform/foundation/Async.h"
#include "app/Common/Appearance.h"
#include "app/Common/ButtonKeys.h"
#include "app/Common/Detached.h"
#include "app/Common/OverlayShape.h"
#include "app/Common/PresentWindow.h"
#include "app/Onboarding/OnboardingView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainterPath>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>
#include <QWindow>

#include <utility>

namespace App {

namespace {

// Frameless and see-through: the view draws the card, its shadow and its window lights. Without a compositing
// manager the see-through margin would show black around the card: the window is then cut to the card, shadow-less.
class FirstRunWindow : public QWidget {
public:
    FirstRunWindow() {
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_TranslucentBackground);
        new OverlayShape(this, [this] {
            const int margin = OnboardingView::shadowMargin;
            QPainterPath card;
            card.addRoundedRect(QRectF(rect().adjusted(margin, margin, -margin, -margin)), OnboardingView::cardRadius,
                                OnboardingView::cardRadius);
            return QRegion(card.toFillPolygon().toPolygon());
        });
        setObjectName(QStringLiteral("onboardingWindow"));
        setWindowTitle(QString::fromLatin1(OnboardingWindowController::windowTitle));
        setAccessibleName(windowTitle());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    // Dragging the background moves the window: the window manager does the move, as it would by a title bar.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && windowHandle() != nullptr) windowHandle()->startSystemMove();
    }
};

QString grantTitle(PermissionKind kind) {
    switch (kind) {
    case PermissionKind::screen:
        return QStringLiteral("Pallimor can't record the screen yet");
    case PermissionKind::microphone:
        return QStringLiteral("Pallimor can't hear a microphone");
    case PermissionKind::camera:
        return QStringLiteral("Pallimor can't use the camera");
    }
    return {};
}

} // namespace

OnboardingWindowController::OnboardingWindowController(OnboardingModel::Environment environment, Appearance* appearance)
    : defaults_(environment.defaults), window_(std::make_unique<FirstRunWindow>()) {
    model_ = new OnboardingModel(std::move(environment), this);
    appearance_ = appearance != nullptr ? appearance : new Appearance(QDBusConnection::sessionBus(), this);
    QPointer<OnboardingWindowController> self(this);
    // The owner steps the window aside once the take may start; it is finished once the take records.
    model_->onStartRecording = [self] {
        if (self && self->startRecording) self->startRecording();
    };
    model_->onRestart = [] { relaunch(); };
    model_->onCloseWindow = [self] {
        if (self) self->window_->hide();
    };
    model_->onMinimizeWindow = [self] {
        if (self) self->window_->showMinimized();
    };
    model_->onShowGrantHint = [self](PermissionKind kind) {
        if (self) self->showGrantHint(kind);
    };
    connect(model_, &OnboardingModel::changed, this, &OnboardingWindowController::refresh);
    connect(appearance_, &Appearance::colorSchemeChanged, this, &OnboardingWindowController::refresh);
    window_->installEventFilter(this);
    ButtonKeys::pressOnReturn(*window_);
    rebuild();
}

OnboardingWindowController::~OnboardingWindowController() {
    if (grantHint_) delete grantHint_.data();
}

std::unique_ptr<OnboardingWindow> OnboardingWindowController::make() {
    return std::make_unique<OnboardingWindowController>();
}

void OnboardingWindowController::refresh() {
    if (view_ != nullptr && view_->showValues(model_->viewState(), model_->isSigningIn(), model_->signInNotice(),
                                              appearance_->colorScheme()))
        return;
    rebuild();
}

void OnboardingWindowController::rebuild() {
    auto* next = new OnboardingView(model_->viewState(), model_->actions(), model_->isSigningIn(),
                                    appearance_->colorScheme(), model_->signInNotice());
    // Keyboard focus stays on the control of the same name when the step stays and the new view has one; another
    // step starts on its main button, so a reader reads where the first run has come to.
    const bool sameStep = view_ != nullptr && view_->state().step == next->state().step;
    QWidget* focused = sameStep ? view_->focusWidget() : nullptr;
    QString focusName = focused != nullptr ? focused->objectName() : QString();
    if (view_ != nullptr) {
        window_->layout()->removeWidget(view_);
        view_->hide();
        view_->deleteLater();
    }
    view_ = next;
    window_->layout()->addWidget(view_);
    QWidget* again = focusName.isEmpty() ? nullptr : view_->findChild<QWidget*>(focusName);
    if (QWidget* focus = again != nullptr ? again : view_->mainButton()) focus->setFocus();
    fitWindow();
}

void OnboardingWindowController::fitWindow() {
    int width = OnboardingView::cardWidth + 2 * OnboardingView::shadowMargin;
    int height = view_->hasHeightForWidth() ? view_->heightForWidth(width) : view_->sizeHint().height();
    if (height <= 1) height = 700;
    window_->setFixedSize(width, height);
}

void OnboardingWindowController::show() {
    live_ = true;
    fitWindow();
    if (QScreen* screen = window_->screen() != nullptr ? window_->screen() : QGuiApplication::primaryScreen()) {
        window_->move(screen->availableGeometry().center() - window_->rect().center());
    }
    presentWindow(*window_);
}

void OnboardingWindowController::finish() {
    // Every store over the file sees the value at once; the file is written on the pool, by a store of its own
    // (QSettings objects over one file share what they hold, each from its own thread).
    defaults_->setValue(QString::fromLatin1(completedKey), true);
    runDetached(Platform::runInPool(
        [file = defaults_->fileName(), format = defaults_->format()] { QSettings(file, format).sync(); }));
    live_ = false;
    steppedAside_ = false;
    window_->hide();
}

void OnboardingWindowController::stepAside() {
    // A second start while the first is still on its way finds the window hidden already, and must not forget it.
    steppedAside_ = steppedAside_ || window_->isVisible();
    // The hint over the window would otherwise stay in the take; it says nothing the window does not say again.
    if (grantHint_) grantHint_->close();
    window_->hide();
}

void OnboardingWindowController::comeBack() {
    if (!std::exchange(steppedAside_, false) || !live_) return;
    presentWindow(*window_);
}

bool OnboardingWindowController::eventFilter(QObject* watched, QEvent* event) {
    // Escape reaches the window from whichever control had the focus and did not use it.
    if (watched == window_.get() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        if (model_->actions().windowClose) model_->actions().windowClose();
        return true;
    }
    // Coming forward again (after the user went to do what a step asked) looks at the permissions again.
    if (watched == window_.get() && event->type() == QEvent::WindowActivate &&
        OnboardingSteps::isPermissionStep(model_->step())) {
        model_->recomputePermissionStep();
    }
    return QObject::eventFilter(watched, event);
}

void OnboardingWindowController::showGrantHint(PermissionKind kind) {
    if (grantHint_) delete grantHint_.data();
    auto* box =
        new QMessageBox(QMessageBox::Information, grantTitle(kind),
                        QString::fromStdString(PermissionKinds::grantHint(kind)), QMessageBox::Ok, window_.get());
    box->setObjectName(QStringLiteral("grantHint"));
    box->setInformativeText(QStringLiteral("Pallimor checks again when you come back to this window."));
    box->setAttribute(Qt::WA_DeleteOnClose);
    grantHint_ = box;
    box->open();
}

void OnboardingWindowController::relaunch() {
    // A new instance of the same program with the same arguments; this one then ends.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

} // namespace App
