#include "app/Settings/SettingsCards.h"
#include "app/Common/PMFont.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace App::SettingsCards {

namespace {

class Card : public QWidget {
public:
    Card(QColor fill, QColor stroke) : fill_(fill), stroke_(stroke) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
        painter.fillPath(shape, fill_);
        painter.strokePath(shape, QPen(stroke_, 1));
    }

private:
    QColor fill_;
    QColor stroke_;
};

class HairLine : public QWidget {
public:
    explicit HairLine(QColor colour) : colour_(colour) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect().adjusted(15, 0, 0, 0), colour_);
    }

private:
    QColor colour_;
};

} // namespace

QWidget* group(const std::vector<QWidget*>& children, const PMPalette& palette, const QColor* strokeColor) {
    auto* card = new Card(palette.surface, strokeColor != nullptr ? *strokeColor : palette.border);
    card->setObjectName(QStringLiteral("card"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* child : children) layout->addWidget(child);
    return card;
}

QWidget* row(const std::vector<QWidget*>& leading, const std::vector<QWidget*>& trailing) {
    auto* made = new QWidget();
    made->setObjectName(QStringLiteral("row"));
    made->setMinimumHeight(48);
    auto* layout = new QHBoxLayout(made);
    layout->setContentsMargins(15, 12, 15, 12);
    layout->setSpacing(12);
    // A leading part that may grow (a title column with a wrapping line) takes the room the spacer would.
    bool grows = false;
    for (QWidget* child : leading) {
        bool expanding = child->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
        grows = grows || expanding;
        layout->addWidget(child, expanding ? 1 : 0, Qt::AlignVCenter);
    }
    if (!grows) layout->addStretch(1);
    for (QWidget* child : trailing) layout->addWidget(child, 0, Qt::AlignVCenter);
    return made;
}

QWidget* column(const std::vector<QWidget*>& children, int spacing) {
    auto* made = new QWidget();
    auto* layout = new QVBoxLayout(made);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    // Children take the width offered; those of fixed size keep to the leading edge.
    for (QWidget* child : children) layout->addWidget(child);
    made->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return made;
}

QWidget* label(const QString& text, const PMPalette& palette) {
    return SettingsControls::text(text, PMFont::make(13.5, QFont::Medium), palette.text);
}

QWidget* subLabel(const QString& text, const PMPalette& palette) {
    return SettingsControls::text(text, PMFont::make(12), palette.text3, true);
}

QWidget* groupLabel(const QString& text, const PMPalette& palette) {
    QLabel* heading = SettingsControls::text(text, PMFont::make(11.5, QFont::DemiBold), palette.text3);
    heading->setContentsMargins(4, 20, 0, 8);
    return heading;
}

QWidget* hair(const PMPalette& palette) { return new HairLine(palette.hair); }

QWidget* smallButton(const QString& title, std::function<void()> action, const PMPalette& palette,
                     const char* objectName) {
    ButtonLook look;
    look.font = PMFont::make(12.5, QFont::Medium);
    look.textColor = palette.text;
    look.padding = QMargins(12, 5, 12, 5);
    look.radius = 7;
    look.fill = palette.surface;
    look.stroke = palette.border;
    auto* button = new PaintedButton(title, look, objectName);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] { action(); });
    return button;
}

QWidget* smallButtonAccent(const QString& title, std::function<void()> action, const PMPalette& palette,
                           const char* objectName) {
    ButtonLook look;
    look.font = PMFont::make(12.5, QFont::DemiBold);
    look.textColor = palette.onAccent;
    look.padding = QMargins(13, 6, 13, 6);
    look.radius = 8;
    look.fill = palette.accent;
    auto* button = new PaintedButton(title, look, objectName);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] { action(); });
    return button;
}

QWidget* toggle(bool on, std::function<void(bool)> onChange, const PMPalette& palette, const QString& name,
                const char* objectName) {
    auto* made = new SettingsControls::Toggle(on, palette, name, objectName);
    QObject::connect(made, &QAbstractButton::toggled, made, [made, onChange](bool now) {
        made->update();
        onChange(now);
    });
    return made;
}

QWidget* padded(QWidget* inner, QMargins margins) {
    auto* made = new QWidget();
    auto* layout = new QVBoxLayout(made);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    layout->addWidget(inner);
    return made;
}

} // namespace App::SettingsCards
