#include "app/Popover/PopoverView.h"

#include "app/Common/MeterView.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/PopupLookButton.h"
#include "app/Common/RoundedBox.h"
#include "app/Popover/PopoverButton.h"
#include "app/Popover/PopoverCaptureSection.h"
#include "app/Popover/PopoverPermissionsSection.h"
#include "app/Popover/PopoverSectionInputs.h"
#include "app/Popover/PopoverValueChange.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace App {
namespace {

using Banner = PopoverViewState::Banner;

// A progress track 5 high with the accent fill at `fraction` (clamped to 0 … 1).
class ProgressTrack : public QWidget {
public:
    ProgressTrack(double fraction, const PMPalette& palette) : fraction_(fraction), palette_(palette) {
        setFixedHeight(5);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setFraction(double fraction) {
        fraction_ = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        PopoverStyle::roundedRect(painter, rect(), 3, palette_.s3);
        double fraction = std::isnan(fraction_) ? 0 : std::clamp(fraction_, 0.0, 1.0);
        if (fraction > 0)
            PopoverStyle::roundedRect(painter, QRectF(0, 0, width() * fraction, height()), 3, palette_.accent);
    }

private:
    double fraction_;
    const PMPalette& palette_;
};

// The divider laid over the bottom bar's top edge.
class BottomBar : public QWidget {
public:
    explicit BottomBar(QColor hair) : hair_(hair) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRectF(0, 0, width(), 0.5), hair_); }

private:
    QColor hair_;
};

QVBoxLayout* panelColumn(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The frame both banners share: 11 inside, 14 / 12 / 2 outside, radius 9, a 0.5 outline.
QWidget* popoverBannerFrame(QWidget* content, const QColor& fill, const QColor& line) {
    auto* outer = new QWidget();
    outer->setObjectName(QStringLiteral("banner"));
    auto* outerLayout = new QHBoxLayout(outer);
    outerLayout->setContentsMargins(14, 12, 14, 2);
    auto* box = new RoundedBox(9, fill, line, 0.5, outer);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(11, 11, 11, 11);
    layout->addWidget(content);
    outerLayout->addWidget(box);
    return outer;
}

} // namespace

PopoverView::PopoverView(PopoverViewState state, PopoverActions actions, ColorScheme scheme, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), scheme_(scheme) {
    setObjectName(QStringLiteral("popoverView"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(PopoverSectionInputs::panelWidth);
    auto* layout = panelColumn(this, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    rebuild();
}

// Levels, stills, switches, the chosen devices, the record button and the banner's numbers change many times while
// the popover shows: they change their own widgets, so that keyboard focus stays and a press (by pointer or through
// a screen reader) never lands on a control a rebuild just removed. Only another shape is built anew.
void PopoverView::setState(PopoverViewState state) {
    bool inPlace = body_ && !rebuildPending_ && PopoverValueChange::sameShape(state, state_);
    state_ = std::move(state);
    if (!inPlace) return rebuild();
    if (meter_) meter_->setLevel(state_.micLevel);
    PopoverValueChange::show(*body_, state_);
    if (const auto* updating = state_.banner.as<Banner::Updating>())
        if (auto* track = dynamic_cast<ProgressTrack*>(body_->findChild<QWidget*>(QStringLiteral("bannerProgress"))))
            track->setFraction(updating->fraction);
}

void PopoverView::setScheme(ColorScheme scheme) {
    if (scheme == scheme_) return;
    scheme_ = scheme;
    rebuild();
    update();
}

bool PopoverView::menuOpen() const {
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return popup && isAncestorOf(popup->parentWidget());
}

void PopoverView::rebuild() {
    if (menuOpen()) {
        if (!std::exchange(rebuildPending_, true)) {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            connect(popup, &QMenu::aboutToHide, this, [this] {
                rebuildPending_ = false;
                QMetaObject::invokeMethod(this, &PopoverView::rebuild, Qt::QueuedConnection);
            });
        }
        return;
    }
    // Keyboard focus stays on the control of the same name.
    QWidget* focused = focusWidget();
    QString focusedName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    meter_ = nullptr;
    if (body_) delete body_.data();
    auto* body = new QWidget(this);
    body->setFixedWidth(PopoverSectionInputs::panelWidth);
    auto* layout = panelColumn(body, 0);
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    PopoverSectionInputs parts{state_, actions_, palette, &meter_};
    if (QWidget* top = banner()) layout->addWidget(top);
    if (state_.showPermissions) {
        layout->addWidget(PopoverPermissionsSection::make(parts));
    } else {
        layout->addWidget(PopoverCaptureSection::make(parts));
        layout->addWidget(recordButton());
    }
    layout->addWidget(bottomBar());
    this->layout()->addWidget(body);
    body_ = body;
    body->show();
    if (!focusedName.isEmpty())
        if (auto* again = body->findChild<QWidget*>(focusedName)) again->setFocus();
}

QWidget* PopoverView::banner() const {
    if (const auto* updating = state_.banner.as<Banner::Updating>()) return neutralBanner(*updating);
    if (state_.banner.as<Banner::DiskWarn>())
        return alertBanner(QStringLiteral("Low disk space"), PopoverValueChange::bannerMessage(state_.banner), false);
    if (state_.banner.as<Banner::DiskBlock>())
        return alertBanner(QStringLiteral("Not enough space to start"),
                           PopoverValueChange::bannerMessage(state_.banner), true);
    return nullptr;
}

QWidget* PopoverView::neutralBanner(const Banner::Updating& updating) const {
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(11);
    layout->addWidget(new SymbolLabel("arrow.down.circle", 14, palette.text2, row), 0, Qt::AlignTop);
    auto* texts = new QWidget(row);
    auto* textLayout = panelColumn(texts, 2);
    QLabel* title =
        PopoverStyle::label(PopoverValueChange::updatingTitle(updating), PMFont::bannerTitle(), palette.text, texts);
    title->setObjectName(QStringLiteral("bannerTitle"));
    textLayout->addWidget(title);
    textLayout->addWidget(PopoverStyle::label(QStringLiteral("Downloading\u2026 see Settings to install it."),
                                              PMFont::bannerText(), palette.text2, texts));
    textLayout->addSpacing(7);
    auto* track = new ProgressTrack(updating.fraction, palette);
    track->setObjectName(QStringLiteral("bannerProgress"));
    textLayout->addWidget(track);
    layout->addWidget(texts, 1);
    return popoverBannerFrame(row, palette.s2, palette.border);
}

QWidget* PopoverView::alertBanner(const QString& title, const QString& message, bool withStorageButton) const {
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(11);
    layout->addWidget(new SymbolLabel("exclamationmark.triangle.fill", 13, palette.accent, row), 0, Qt::AlignTop);
    auto* texts = new QWidget(row);
    auto* textLayout = panelColumn(texts, 2);
    textLayout->addWidget(PopoverStyle::label(title, PMFont::bannerTitle(), palette.accentText, texts));
    QLabel* text = PopoverStyle::label(message, PMFont::bannerText(), palette.text2, texts, true);
    text->setObjectName(QStringLiteral("bannerMessage"));
    textLayout->addWidget(text);
    if (withStorageButton) {
        textLayout->addSpacing(9);
        auto* manage = new PopoverButton(PopoverButton::Look::secondary, QStringLiteral("Manage Storage\u2026"),
                                         PMFont::make(12, QFont::Medium), palette, texts);
        manage->setObjectName(QStringLiteral("manageStorageButton"));
        connect(manage, &QAbstractButton::clicked, manage, actions_.manageStorage);
        textLayout->addWidget(manage, 0, Qt::AlignLeft);
    }
    layout->addWidget(texts, 1);
    return popoverBannerFrame(row, palette.weak, palette.alertBorder);
}

QWidget* PopoverView::recordButton() const {
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    const auto& record = state_.record;
    auto* holder = new QWidget();
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(14, 4, 14, 8);
    auto* button = new PopoverButton(PopoverButton::Look::record, QString::fromStdString(record.title),
                                     PMFont::record(), palette, holder);
    button->setObjectName(QStringLiteral("recordButton"));
    button->setMark(record.isRecording ? PopoverButton::Mark::square : PopoverButton::Mark::circle);
    button->setEnabled(record.enabled);
    connect(button, &QAbstractButton::clicked, button, actions_.toggleRecord);
    layout->addWidget(button);
    return holder;
}

QWidget* PopoverView::footerButton(const QString& title, const std::string& symbol, std::function<void()> action,
                                   const QString& objectName) const {
    auto* button =
        new PopoverButton(PopoverButton::Look::footer, title, PMFont::footer(), PMPalette::forScheme(scheme_));
    button->setSymbol(symbol, 11);
    button->setObjectName(objectName);
    connect(button, &QAbstractButton::clicked, button, std::move(action));
    return button;
}

QWidget* PopoverView::bottomBar() const {
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    auto* bar = new BottomBar(palette.hair);
    bar->setObjectName(QStringLiteral("bottomBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 16, 8);
    layout->addWidget(footerButton(QStringLiteral("Settings"), "slider.horizontal.3", actions_.openSettingsPane,
                                   QStringLiteral("settingsButton")));
    layout->addSpacing(10);
    layout->addWidget(footerButton(QStringLiteral("Library"), "rectangle.stack", actions_.openLibrary,
                                   QStringLiteral("libraryButton")));
    layout->addStretch();
    // The keys are written out by name ("Ctrl+Shift+R"): in the interface's face they leave the two buttons room.
    auto* shortcut =
        PopoverStyle::label(QString::fromStdString(state_.shortcutLabel), PMFont::make(11), palette.text3, bar);
    shortcut->setObjectName(QStringLiteral("shortcutLabel"));
    layout->addWidget(shortcut);
    return bar;
}

void PopoverView::paintEvent(QPaintEvent*) {
    const PMPalette& palette = PMPalette::forScheme(scheme_);
    QPainter painter(this);
    PopoverStyle::roundedRect(painter, rect(), 12, palette.bg, palette.popBorder, 0.5);
}

} // namespace App
