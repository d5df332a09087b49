#include "app/Common/PMFont.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingStepBuilders.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace App::OnboardingRestartHint {

namespace {

using namespace OnboardingControls;

QColor pictureBackground(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(30, 29, 28) : QColor(245, 244, 242);
}

QColor pictureTitleBar(ColorScheme scheme) {
    return scheme == ColorScheme::dark ? QColor(42, 40, 39) : QColor(233, 231, 228);
}

QWidget* iconTile(const PMPalette& palette) {
    auto* tile = new Panel(9, palette.surface, palette.border, 1);
    tile->setFixedSize(34, 34);
    auto* layout = new QHBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Symbol("arrow.clockwise", 15, palette.text2), 0, Qt::AlignCenter);
    return tile;
}

// The picture: rounded, clipped, the title bar's band following its top corners.
class Picture : public QWidget {
public:
    Picture(ColorScheme scheme, const PMPalette& palette, QWidget* titleBar, QWidget* highlighted)
        : scheme_(scheme), palette_(palette), titleBar_(titleBar), highlighted_(highlighted) {
        setObjectName(QStringLiteral("hintPicture"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
        painter.fillPath(shape, pictureBackground(scheme_));
        painter.save();
        painter.setClipPath(shape);
        painter.fillRect(titleBar_->geometry(), pictureTitleBar(scheme_));
        QColor tint = palette_.accent;
        tint.setAlphaF(scheme_ == ColorScheme::dark ? 0.10 : 0.07);
        painter.fillRect(highlighted_->geometry(), tint);
        painter.restore();
        painter.strokePath(shape, QPen(palette_.border, 1));
    }

private:
    ColorScheme scheme_;
    const PMPalette& palette_;
    QWidget* titleBar_;
    QWidget* highlighted_;
};

QWidget* dot(const PMPalette& palette) {
    QColor colour = palette.faint;
    colour.setAlphaF(colour.alphaF() * 0.5);
    auto* circle = new Panel(4, colour);
    circle->setFixedSize(8, 8);
    return circle;
}

QWidget* pictureTitle(const PMPalette& palette) {
    auto* bar = new QWidget();
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    for (int i = 0; i < 3; ++i) layout->addWidget(dot(palette));
    layout->addSpacing(6);
    layout->addWidget(new Text(QStringLiteral("This computer"), PMFont::make(11, QFont::DemiBold), palette.text3));
    layout->addStretch(1);
    return bar;
}

// The row of this application, highlighted: what the user looks for once the step below is done.
QWidget* applicationRow(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    // Its tint is painted by the picture, which clips it to the rounded corners.
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("hintApplicationRow"));
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(14, 8, 14, 8);
    layout->setSpacing(9);
    layout->addWidget(new AppIcon(18, palette));
    layout->addWidget(new Text(QStringLiteral("Pallimor"), PMFont::make(12.5), palette.text, Qt::AlignVCenter));
    layout->addStretch(1);
    layout->addWidget(new Text(QStringLiteral("checks again when you come back \u2192"),
                               PMFont::make(11, QFont::DemiBold), palette.accentText, Qt::AlignVCenter));
    return holder;
}

PermissionKind hintKind(const std::string& title) {
    return title == "Microphone" ? PermissionKind::microphone : PermissionKind::screen;
}

} // namespace

QWidget* restartCard(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    auto* card = new Panel(12, palette.s2, palette.border, 0.5);
    card->setObjectName(QStringLiteral("restartCard"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(13);
    layout->addWidget(iconTile(palette));
    auto* column = new QWidget();
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(2);
    columnLayout->addWidget(
        new Text(QStringLiteral("One relaunch and you're done"), PMFont::make(13.5, QFont::DemiBold), palette.text));
    columnLayout->addWidget(new Text(QStringLiteral("The system only registers new permissions after a restart. "
                                                    "We'll reopen right back here."),
                                     PMFont::make(12.5), palette.text3));
    layout->addWidget(column, 1);
    // The spacer's 8-point minimum is inside the row's 13-point spacing.
    ButtonLook look(PMFont::make(13, QFont::DemiBold), palette.onAccent, QMargins(15, 9, 15, 9), 9, palette.accent);
    look.pointer = false;
    auto* restart = new PaintedButton(QStringLiteral("Restart Pallimor"), look, "restart");
    QObject::connect(restart, &QAbstractButton::clicked, restart, parts.actions.restart);
    layout->addWidget(restart);
    return card;
}

QWidget* hint(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    auto* holder = new QWidget();
    holder->setObjectName(QStringLiteral("hint"));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // No switch waits in a settings pane here: the hint says what the user does on this system instead.
    const QString before = QStringLiteral("There is no switch to flip here \u2014 to let ");
    const QString name = QStringLiteral("Pallimor");
    auto* caption = new Text(before + name + QStringLiteral(" in, do this:"), PMFont::make(12), palette.text3);
    caption->setBoldRuns({{static_cast<int>(before.size()), static_cast<int>(name.size())}});
    layout->addWidget(caption);

    QWidget* title = pictureTitle(palette);
    QWidget* highlighted = applicationRow(parts);
    auto* picture = new Picture(parts.scheme, palette, title, highlighted);
    auto* pictureLayout = new QVBoxLayout(picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    pictureLayout->setSpacing(0);
    pictureLayout->addWidget(title);
    auto* heading = new Text(QString::fromStdString(parts.state.hintPermissionTitle),
                             PMFont::make(11.5, QFont::DemiBold), palette.text2);
    heading->setContentsMargins(0, 0, 0, 0);
    auto* headingBox = new QWidget();
    auto* headingLayout = new QVBoxLayout(headingBox);
    headingLayout->setContentsMargins(14, 9, 14, 4);
    headingLayout->setSpacing(4);
    headingLayout->addWidget(heading);
    auto* what = new Text(QString::fromStdString(PermissionKinds::grantHint(hintKind(parts.state.hintPermissionTitle))),
                          PMFont::make(12.5), palette.text, Qt::AlignLeft, 2);
    what->setObjectName(QStringLiteral("grantHint"));
    headingLayout->addWidget(what);
    headingLayout->addSpacing(6);
    pictureLayout->addWidget(headingBox);
    pictureLayout->addWidget(highlighted);
    layout->addWidget(picture);
    return holder;
}

} // namespace App::OnboardingRestartHint
