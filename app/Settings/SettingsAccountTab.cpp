#include "app/Settings/SettingsAccountTab.h"

#include "app/Common/PMFont.h"
#include "app/Settings/SettingsCards.h"
#include "app/Settings/SettingsViewContext.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace App::SettingsAccountTab {

namespace {

using namespace SettingsCards;

class Avatar : public QWidget {
public:
    Avatar(QString initials, const PMPalette& palette) : initials_(std::move(initials)), palette_(palette) {
        setObjectName(QStringLiteral("avatar"));
        setAccessibleName(initials_);
        setFixedSize(40, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette_.accent);
        painter.drawEllipse(rect());
        painter.setFont(PMFont::make(14, QFont::DemiBold));
        painter.setPen(palette_.onAccent);
        painter.drawText(rect(), Qt::AlignCenter, initials_);
    }

private:
    QString initials_;
    const PMPalette& palette_;
};

class IntroCard : public QWidget {
public:
    explicit IntroCard(const PMPalette& palette) : palette_(palette) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The card's own frame holds 16 of space below its border.
        shape.addRoundedRect(QRectF(0.25, 0.25, width() - 0.5, height() - 16 - 0.5), 12, 12);
        painter.fillPath(shape, palette_.goodWeak);
        painter.strokePath(shape, QPen(palette_.goodBorder, 0.5));
    }

private:
    const PMPalette& palette_;
};

class IconTile : public QWidget {
public:
    explicit IconTile(const PMPalette& palette) : palette_(palette) {
        setFixedSize(36, 36);
        auto* symbol = new SettingsControls::Symbol("arrow.down.circle", 18, palette.good, this);
        symbol->move((36 - symbol->width()) / 2, (36 - symbol->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        painter.fillPath(shape, palette_.surface);
    }

private:
    const PMPalette& palette_;
};

QWidget* signedIn(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    const SettingsData& data = context.data;
    auto* identity = new QWidget();
    auto* layout = new QHBoxLayout(identity);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new Avatar(QString::fromStdString(data.accountInitials()), palette), 0, Qt::AlignVCenter);
    QWidget* name = label(QString::fromStdString(data.accountName), palette);
    name->setObjectName(QStringLiteral("accountName"));
    QWidget* email = subLabel(QString::fromStdString(data.accountEmail), palette);
    email->setObjectName(QStringLiteral("accountEmail"));
    layout->addWidget(column({name, email}, 2), 1);
    identity->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return group(
        {row({identity}, {smallButton(QStringLiteral("Sign out"), context.actions.signOut, palette, "signOut")})},
        palette);
}

QWidget* introCard(const PMPalette& palette) {
    auto* card = new IntroCard(palette);
    card->setObjectName(QStringLiteral("localIntro"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 15, 16, 15 + 16);
    layout->setSpacing(13);
    layout->addWidget(new IconTile(palette), 0, Qt::AlignTop);
    layout->addWidget(column({SettingsControls::text(QStringLiteral("You're recording locally"),
                                                     PMFont::make(14, QFont::DemiBold), palette.text),
                              subLabel(QStringLiteral("Saving to file works forever, no account needed. Sign in any "
                                                      "time you want shareable links and a cloud library."),
                                       palette)},
                             3),
                      1, Qt::AlignTop);
    return card;
}

QWidget* signedOut(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    ButtonLook look;
    look.font = PMFont::make(12.5, QFont::DemiBold);
    look.textColor = palette.accentText;
    look.padding = QMargins(15, 7, 15, 7);
    look.radius = 9;
    look.fill = palette.surface;
    look.stroke = palette.accent;
    auto* signIn = new PaintedButton(QStringLiteral("Sign in with Google"), look, "signInWithGoogle");
    auto action = context.actions.signInWithGoogle;
    QObject::connect(signIn, &QAbstractButton::clicked, signIn, [action] { action(); });
    QWidget* offer =
        group({row({column({label(QStringLiteral("Shareable links & cloud library"), palette),
                            subLabel(QStringLiteral("Optional \u2014 turn on whenever you like"), palette)},
                           2)},
                   {signIn})},
              palette);
    return column({introCard(palette), offer}, 0);
}

} // namespace

QWidget* make(const SettingsViewContext& context) {
    return context.data.signedIn ? signedIn(context) : signedOut(context);
}

} // namespace App::SettingsAccountTab
