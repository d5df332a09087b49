#include "app/Settings/SettingsView.h"

#include "app/Common/AccessibleChoice.h"
#include "app/Common/ButtonKeys.h"
#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/RemadeFocus.h"
#include "app/Settings/SettingsAccountTab.h"
#include "app/Settings/SettingsControls.h"
#include "app/Settings/SettingsGeneralTab.h"
#include "app/Settings/SettingsRecordingTab.h"
#include "app/Settings/SettingsStorageTab.h"
#include "app/Settings/SettingsUpdatesTab.h"
#include "app/Settings/SettingsValueChange.h"
#include "app/Settings/SettingsViewContext.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace App {

namespace {

constexpr int minimumViewHeight = 420;

QString settingsTabButtonName(SettingsTab tab) {
    return QStringLiteral("tab.") + QString::fromStdString(tabRawValue(tab));
}

// A screen reader reads it as a page tab, selected while its page shows; pressed through the reader it shows its page.
class SettingsTabButton : public QAbstractButton, public AccessibleChoice {
public:
    SettingsTabButton(SettingsTab tab, bool selected, const PMPalette& palette)
        : AccessibleChoice(Kind::tab), selected_(selected), palette_(palette),
          symbol_(tabSymbol(tab), 15, selected ? palette.accent : palette.faint) {
        setText(QString::fromLatin1(tabTitle(tab)));
        setObjectName(settingsTabButtonName(tab));
        setAccessibleName(text());
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        symbol_.setParent(this);
    }

    QSize sizeHint() const override {
        QFontMetrics metrics(PMFont::make(11, QFont::Medium));
        return {metrics.horizontalAdvance(text()) + 8, 7 + symbol_.height() + 3 + metrics.height() + 7};
    }
    bool isAccessibleChosen() const override { return selected_; }

protected:
    void resizeEvent(QResizeEvent*) override { symbol_.move((width() - symbol_.width()) / 2, 7); }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (selected_) {
            QPainterPath tile;
            tile.addRoundedRect(QRectF(rect()), 8, 8);
            painter.fillPath(tile, palette_.s3);
        }
        QFont font = PMFont::make(11, QFont::Medium);
        painter.setFont(font);
        painter.setPen(selected_ ? palette_.text : palette_.text2);
        QRect title(0, 7 + symbol_.height() + 3, width(), QFontMetrics(font).height());
        painter.drawText(title, Qt::AlignHCenter | Qt::AlignTop, text());
        if (hasFocus())
            PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, palette_.faint);
    }

private:
    bool selected_;
    const PMPalette& palette_;
    SettingsControls::Symbol symbol_;
};

class SettingsToolbar : public QWidget {
public:
    explicit SettingsToolbar(const PMPalette& palette) : palette_(palette) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), palette_.popBg);
        painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), palette_.border);
    }

private:
    const PMPalette& palette_;
};

} // namespace

SettingsView::SettingsView(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
    setObjectName(QStringLiteral("settingsView"));
    setAccessibleName(QStringLiteral("Pallimor Settings"));
    ButtonKeys::pressOnReturn(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setMinimumSize(600, minimumViewHeight);
    if (!config_.liveRecorder) setMaximumWidth(600);
    Preferences* pref = config_.pref;
    // A preference moves its own control, wherever it was changed from: the keyboard focus and the rest stay.
    auto show = [this] { showPreferences(); };
    connect(pref, &Preferences::countdownChanged, this, show);
    connect(pref, &Preferences::autoCopyLinkChanged, this, show);
    connect(pref, &Preferences::resolutionChanged, this, show);
    connect(pref, &Preferences::frameRateChanged, this, show);
    connect(pref, &Preferences::showCursorChanged, this, show);
    connect(pref, &Preferences::highlightClicksChanged, this, show);
    connect(pref, &Preferences::autoCheckUpdatesChanged, this, show);
    connect(pref, &Preferences::downloadUpdatesInBackgroundChanged, this, show);
    build();
}

QSize SettingsView::sizeHint() const {
    QSize own = QWidget::sizeHint();
    return {std::max(own.width(), 600), std::max(own.height(), minimumViewHeight)};
}

int SettingsView::heightForWidth(int width) const {
    return std::max(QWidget::heightForWidth(width), minimumViewHeight);
}

void SettingsView::selectTab(SettingsTab tab) {
    config_.tab = tab;
    scheduleBuild();
    config_.actions.onSelectTab(tab);
}

void SettingsView::focusSelectedTab() { focusControl(settingsTabButtonName(config_.tab)); }

std::optional<QString> SettingsView::focusedControl() const {
    QWidget* focus = focusedControlUnder(this);
    return focus != nullptr ? std::optional(focus->objectName()) : std::nullopt;
}

void SettingsView::focusControl(const QString& name) {
    if (!content_) return;
    // While a build is pending this is a control of the old content, and the build carries the focus over.
    QWidget* control = name.isEmpty() ? nullptr : content_->findChild<QWidget*>(name);
    if (control == nullptr) control = content_->findChild<QWidget*>(settingsTabButtonName(config_.tab));
    if (control != nullptr) control->setFocus(Qt::OtherFocusReason);
}

void SettingsView::showMicLevel(double level) {
    config_.data.micLevel = level;
    SettingsRecordingTab::showMicLevel(content_, level);
}

void SettingsView::setShowConfirm(bool shown) {
    config_.showConfirm = shown;
    // The question lies over the content, which stays as it is; it is made on a later turn, as a build is, so the
    // button that asked may finish its own signal.
    QPointer<SettingsView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->buildPending_) self->showConfirm();
    });
}

void SettingsView::showPreferences() {
    if (!content_ || buildPending_) return;
    const Preferences& pref = *config_.pref;
    const PMPalette& palette = PMPalette::forScheme(config_.scheme);
    using SettingsControls::showSegment;
    using SettingsControls::showToggle;
    showSegment(*content_, "countdown", pref.countdown() == CountdownPref::threeSeconds ? 1 : 0, palette);
    showSegment(*content_, "resolution", pref.resolution() == ResolutionPref::native ? 0 : 1, palette);
    showSegment(*content_, "frameRate", pref.frameRate() == FrameRatePref::fps30 ? 0 : 1, palette);
    showToggle(*content_, "autoCopyLinkSwitch", pref.autoCopyLink());
    showToggle(*content_, "showCursorSwitch", pref.showCursor());
    showToggle(*content_, "highlightClicksSwitch", pref.highlightClicks());
    showToggle(*content_, "autoCheckUpdatesSwitch", pref.autoCheckUpdates());
    showToggle(*content_, "downloadUpdatesSwitch", pref.downloadUpdatesInBackground());
}

void SettingsView::scheduleBuild() {
    if (buildPending_) return;
    buildPending_ = true;
    QTimer::singleShot(0, this, [this] {
        buildPending_ = false;
        build();
    });
}

void SettingsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), PMPalette::forScheme(config_.scheme).bg);
}

void SettingsView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (overlay_) overlay_->setGeometry(rect());
}

QWidget* SettingsView::toolbar() {
    const PMPalette& palette = PMPalette::forScheme(config_.scheme);
    auto* bar = new SettingsToolbar(palette);
    bar->setObjectName(QStringLiteral("tabBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(4);
    for (SettingsTab tab : allSettingsTabs) {
        auto* button = new SettingsTabButton(tab, tab == config_.tab, palette);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { selectTab(tab); });
        layout->addWidget(button, 1);
    }
    return bar;
}

SettingsViewContext SettingsView::context() {
    const PMPalette& palette = PMPalette::forScheme(config_.scheme);
    QPointer<SettingsView> self(this);
    return SettingsViewContext{palette,
                               *config_.pref,
                               config_.data,
                               config_.actions,
                               config_.liveRecorder,
                               config_.launchAtLogin,
                               config_.shortcuts,
                               [self] {
                                   if (self) self->setShowConfirm(true);
                               },
                               [self](bool on) {
                                   if (!self) return;
                                   self->config_.launchAtLogin = on;
                                   self->config_.actions.setLaunchAtLogin(on);
                               }};
}

void SettingsView::showUpdates(UpdaterStatus status, bool isChecking, std::string stagedInstallCommand) {
    config_.data.updateStatus = std::move(status);
    config_.data.isChecking = isChecking;
    config_.data.stagedInstallCommand = std::move(stagedInstallCommand);
    if (config_.tab != SettingsTab::updates || !content_ || buildPending_) return;
    auto* old = content_->findChild<QWidget*>(QStringLiteral("updateStatusRow"));
    if (old == nullptr || old->parentWidget() == nullptr || old->parentWidget()->layout() == nullptr) return;
    QWidget* fresh = SettingsUpdatesTab::statusRow(context());
    delete old->parentWidget()->layout()->replaceWidget(old, fresh);
    // The old row may be inside one of its own signals (its button asked for a check).
    old->hide();
    old->setObjectName(QString());
    old->deleteLater();
}

bool SettingsView::setData(const SettingsData& data, bool launchAtLogin) {
    if (!content_ || buildPending_ || !SettingsValueChange::sameShape(data, config_.data)) return false;
    SettingsData shown = config_.data;
    config_.data = data;
    config_.launchAtLogin = launchAtLogin;
    SettingsValueChange::showDevices(*content_, config_.data);
    SettingsControls::showToggle(*content_, "launchAtLoginSwitch", launchAtLogin);
    SettingsGeneralTab::showLaunchRefusal(*content_, config_.data.launchAtLoginRefusal);
    SettingsRecordingTab::showMicLevel(content_, config_.data.micLevel);
    if (data.updateStatus != shown.updateStatus || data.isChecking != shown.isChecking ||
        data.stagedInstallCommand != shown.stagedInstallCommand)
        showUpdates(data.updateStatus, data.isChecking, data.stagedInstallCommand);
    return true;
}

QWidget* SettingsView::tabBody() {
    SettingsViewContext context = this->context();
    switch (config_.tab) {
    case SettingsTab::general:
        return SettingsGeneralTab::make(context);
    case SettingsTab::recording:
        return SettingsRecordingTab::make(context);
    case SettingsTab::account:
        return SettingsAccountTab::make(context);
    case SettingsTab::storage:
        return SettingsStorageTab::make(context);
    case SettingsTab::updates:
        return SettingsUpdatesTab::make(context);
    }
    return new QWidget();
}

void SettingsView::build() {
    QPointer<QWidget> old = content_;
    // The control that had the focus (a tab pressed from the keyboard, say) has it again in the new content.
    const std::optional<QString> focused = focusedControl();
    const PMPalette& palette = PMPalette::forScheme(config_.scheme);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("settingsContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolbar());
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("tabContent.") + QString::fromStdString(tabRawValue(config_.tab)));
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(22, 22, 22, 22);
    bodyLayout->setSpacing(0);
    bodyLayout->addWidget(tabBody());
    bodyLayout->addStretch(1);
    if (config_.liveRecorder) {
        auto* scroll = new QScrollArea();
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Tab walks the controls inside and scrolls to each; the area itself is no stop, it has nothing to say.
        scroll->setFocusPolicy(Qt::NoFocus);
        QPalette background = scroll->palette();
        background.setColor(QPalette::Window, palette.bg);
        scroll->setPalette(background);
        scroll->viewport()->setAutoFillBackground(false);
        body->setAutoFillBackground(false);
        scroll->setWidget(body);
        column->addWidget(scroll, 1);
    } else {
        column->addWidget(body, 1);
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(content);
    content_ = content;
    content->show();
    // The new content takes the focus before the old one goes, so that hiding the old one moves it nowhere else.
    if (focused) focusControl(*focused);
    if (old) {
        old->hide();
        old->deleteLater();
    }
    showConfirm();
}

void SettingsView::keyPressEvent(QKeyEvent* event) {
    // Escape answers the question as its Cancel does; without one it goes on to the window, which closes.
    if (config_.showConfirm && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        setShowConfirm(false);
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsView::showConfirm() {
    QPointer<QWidget> old = overlay_;
    // The question takes the keyboard while it is asked and gives it back to the button that asked once it goes.
    const bool focusInView = focusedControlUnder(this) != nullptr;
    const bool focusInQuestion = focusedControlUnder(old) != nullptr;
    overlay_ = nullptr;
    if (config_.showConfirm) {
        const PMPalette& palette = PMPalette::forScheme(config_.scheme);
        QPointer<SettingsView> self(this);
        overlay_ = SettingsStorageTab::confirmOverlay(
            palette, config_.data,
            [self] {
                if (self) self->setShowConfirm(false);
            },
            [self] {
                if (!self) return;
                self->setShowConfirm(false);
                self->config_.actions.confirmClearOld();
            },
            this);
        overlay_->setGeometry(rect());
        overlay_->show();
        overlay_->raise();
        auto* cancel = overlay_->findChild<QWidget*>(QStringLiteral("confirmCancel"));
        if (focusInView && cancel != nullptr) cancel->setFocus(Qt::OtherFocusReason);
    } else if (focusInQuestion) {
        auto* asker = content_ ? content_->findChild<QWidget*>(QStringLiteral("clearOldRecordings")) : nullptr;
        if (asker != nullptr)
            asker->setFocus(Qt::OtherFocusReason);
        else
            focusSelectedTab();
    }
    if (old) {
        old->hide();
        old->deleteLater();
    }
}

} // namespace App
