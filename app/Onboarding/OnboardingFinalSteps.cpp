#include "app/Common/PMFont.h"
#include "app/Onboarding/OnboardingControls.h"
#include "app/Onboarding/OnboardingStepBuilders.h"
#include "app/System/RecordShortcut.h"
#include "app/System/ShortcutText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace App::OnboardingFinalSteps {

namespace {

using namespace OnboardingControls;

// Two discs, the small accent one over the large weak one.
class Illustration : public QWidget {
public:
    explicit Illustration(const PMPalette& palette) : palette_(palette) { setFixedSize(60, 60); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette_.weak);
        painter.drawEllipse(QRectF(0, 0, 60, 60));
        painter.setBrush(palette_.accent);
        painter.drawEllipse(QRectF(20, 20, 20, 20));
    }

private:
    const PMPalette& palette_;
};

// A key face: the glyph on a rounded `surface` tile with its 2-point base line across the full width.
class Keycap : public QWidget {
public:
    Keycap(QString glyph, const PMPalette& palette) : glyph_(std::move(glyph)), palette_(palette) {
        setObjectName(QStringLiteral("keycap"));
        setAccessibleName(glyph_);
        int glyphWidth =
            static_cast<int>(std::ceil(QFontMetricsF(PMFont::make(20, QFont::DemiBold)).horizontalAdvance(glyph_)));
        setFixedSize(std::max(44, glyphWidth) + 24, 48);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath face;
        face.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(face, palette_.surface);
        painter.strokePath(face, QPen(palette_.border, 1));
        painter.fillRect(QRectF(0, height() - 2, width(), 2), palette_.border);
        painter.setPen(palette_.text);
        painter.setFont(PMFont::make(20, QFont::DemiBold));
        painter.drawText(rect(), Qt::AlignCenter, glyph_);
    }

private:
    QString glyph_;
    const PMPalette& palette_;
};

QWidget* keycapRow(const PMPalette& palette) {
    auto* row = new QWidget();
    row->setObjectName(QStringLiteral("keycaps"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto plus = [&] { return new Text(QStringLiteral("+"), PMFont::make(15), palette.faint, Qt::AlignVCenter); };
    const QStringList caps = ShortcutText::keycaps(RecordShortcut::defaultShortcut());
    for (qsizetype cap = 0; cap < caps.size(); ++cap) {
        if (cap > 0) layout->addWidget(plus());
        layout->addWidget(new Keycap(caps[cap], palette));
    }
    return row;
}

QWidget* payoffPill(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    auto* pill = new Panel(12, palette.goodWeak, palette.goodBorder, 0.5);
    pill->setObjectName(QStringLiteral("payoff"));
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(16, 13, 16, 13);
    layout->setSpacing(11);
    bool local = parts.state.account == OnboardingAccount::local;
    auto* symbol = new Symbol(local ? "arrow.down.to.line" : "link", 14, palette.good);
    layout->addWidget(symbol);
    auto* copy = new Text(QString::fromStdString(parts.state.payoffCopy), PMFont::make(13), palette.text);
    copy->setObjectName(QStringLiteral("payoffCopy"));
    layout->addWidget(copy, 1);
    return pill;
}

// A filled disc with a white check.
class CheckDisc : public QWidget {
public:
    explicit CheckDisc(const PMPalette& palette) : palette_(palette) {
        setFixedSize(76, 76);
        auto* check = new Symbol("checkmark", 30, Qt::white, this);
        check->move((76 - check->width()) / 2, (76 - check->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette_.success);
        painter.drawEllipse(QRectF(rect()));
    }

private:
    const PMPalette& palette_;
};

QWidget* centredText(const QString& text, const QFont& font, const QColor& color, double lineSpacing = 0) {
    return new Text(text, font, color, Qt::AlignHCenter, lineSpacing);
}

} // namespace

QWidget* record(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("recordStep"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new Illustration(palette), 0, Qt::AlignHCenter);
    layout->addSpacing(22);
    layout->addWidget(
        centredText(QStringLiteral("Record your first five seconds"), PMFont::make(25, QFont::Bold), palette.text));
    layout->addSpacing(10);
    layout->addWidget(
        centredText(QStringLiteral("No setup, no tutorial. Press the shortcut, talk for five seconds, and stop."),
                    PMFont::make(14), palette.text2));
    layout->addSpacing(20);
    layout->addWidget(keycapRow(palette), 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    layout->addWidget(payoffPill(parts));
    layout->addSpacing(14);
    auto* hint =
        new Text(QStringLiteral("The button below does the same as %1 \u2014 this window steps aside while you record.")
                     .arg(ShortcutText::text(RecordShortcut::defaultShortcut())),
                 PMFont::make(11.5), palette.text3, Qt::AlignHCenter);
    hint->setMaximumTextWidth(330);
    hint->setMaximumWidth(330);
    layout->addWidget(hint, 0, Qt::AlignHCenter);
    return column;
}

QWidget* complete(const OnboardingStepInputs& parts) {
    const PMPalette& palette = parts.palette;
    auto* column = new QWidget();
    column->setObjectName(QStringLiteral("completeStep"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new CheckDisc(palette), 0, Qt::AlignHCenter);
    layout->addSpacing(24);
    layout->addWidget(centredText(QStringLiteral("You're set."), PMFont::make(25, QFont::Bold), palette.text));
    layout->addSpacing(10);
    auto* copy = centredText(QString::fromStdString(parts.state.completeCopy), PMFont::make(14), palette.text2, 3);
    copy->setObjectName(QStringLiteral("completeCopy"));
    layout->addWidget(copy);
    layout->addSpacing(24);
    ButtonLook look(PMFont::make(14.5, QFont::DemiBold), palette.onAccent, QMargins(26, 12, 26, 12), 11,
                    palette.accent);
    look.pointer = false;
    auto* start = new PaintedButton(QStringLiteral("Start recording"), look, "startRecording");
    QObject::connect(start, &QAbstractButton::clicked, start, parts.actions.startRecording);
    layout->addWidget(start, 0, Qt::AlignHCenter);
    return column;
}

} // namespace App::OnboardingFinalSteps
