#include "app/Settings/SettingsStorageTab.h"

#include "app/Common/PMFont.h"
#include "app/Settings/SettingsCards.h"
#include "app/Settings/SettingsViewContext.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace App::SettingsStorageTab {

namespace {

using namespace SettingsCards;

QString storageText(const std::string& text) { return QString::fromStdString(text); }

struct DiskLook {
    QString title;
    bool hazard;
    QColor tint;
    QColor border;
    QColor iconColour;
    QString explanation;
};

DiskLook diskLook(const SettingsData& data, const PMPalette& palette) {
    if (!data.diskSpaceKnown) {
        return {QStringLiteral("Free space unknown"),
                false,
                palette.faint,
                palette.border,
                palette.faint,
                QStringLiteral("Pallimor can't read how much room this disk has left, so it can't warn you before "
                               "it fills up. Keep an eye on the free space before a long recording.")};
    }
    switch (data.diskHealth) {
    case DiskHealth::healthy:
        return {QStringLiteral("Plenty of room"),
                false,
                palette.good,
                palette.border,
                palette.faint,
                QStringLiteral("The system can end a recording if the disk fills up. We'll warn you right here "
                               "before that becomes a risk \u2014 you won't lose a session to it.")};
    case DiskHealth::low:
        return {QStringLiteral("Getting low"),
                false,
                palette.warning,
                palette.warnBorder,
                palette.warning,
                QStringLiteral("Heads-up: a long recording could fill the remaining space. Clear a few old files and "
                               "you're clear \u2014 we'd rather flag it now than stop a capture later.")};
    case DiskHealth::blocked:
        break;
    }
    return {QStringLiteral("Too low to record"),
            true,
            palette.danger,
            palette.dangerBorder,
            palette.danger,
            QStringLiteral("Recording is paused until there's room. The system reclaims disk space by killing "
                           "captures, so Pallimor won't start one it can't finish. Free some space to re-enable.")};
}

bool isBlocked(const SettingsData& data) { return data.diskSpaceKnown && data.diskHealth == DiskHealth::blocked; }

class UsedSpaceMeter : public QWidget {
public:
    UsedSpaceMeter(double fraction, QColor tint, bool hazard, bool dark, const PMPalette& palette)
        : fraction_(fraction), tint_(tint), hazard_(hazard), dark_(dark), palette_(palette) {
        setObjectName(QStringLiteral("usedSpaceMeter"));
        setFixedHeight(7);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 3.5, 3.5);
        painter.fillPath(track, palette_.s3);
        double clamped = fraction_ > 1 ? 1 : (fraction_ > 0 ? fraction_ : 0);
        QRectF used(0, 0, clamped * width(), height());
        if (used.width() <= 0) return;
        QPainterPath fill;
        fill.addRoundedRect(used, 3.5, 3.5);
        if (!hazard_) {
            painter.fillPath(fill, tint_);
            return;
        }
        painter.setClipPath(fill);
        QColor stripes = dark_ ? QColor(142, 42, 68) : QColor(150, 38, 29);
        SettingsControls::HazardStripes::paint(painter, used, palette_.danger, stripes);
    }

private:
    double fraction_;
    QColor tint_;
    bool hazard_;
    bool dark_;
    const PMPalette& palette_;
};

QWidget* recordingsCard(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    const SettingsData& data = context.data;
    QWidget* summary = subLabel(QString::number(data.recordingsCount) + QStringLiteral(" recordings \u00B7 ") +
                                    storageText(data.recordingsPath),
                                palette);
    summary->setObjectName(QStringLiteral("recordingsSummary"));
    QLabel* size = SettingsControls::text(storageText(data.recordingsSizeLabel),
                                          PMFont::make(12.5, QFont::Normal, true), palette.text2);
    size->setObjectName(QStringLiteral("recordingsSize"));
    std::vector<QWidget*> rows = {
        row({column({label(QStringLiteral("On this computer"), palette), summary}, 2)}, {size}), hair(palette),
        row({label(QStringLiteral("Reveal in file manager"), palette)},
            {smallButton(QStringLiteral("Reveal"), context.actions.revealRecordings, palette, "revealRecordings")})};
    if (!isBlocked(data)) {
        QString line = data.signedIn ? QStringLiteral("Cloud copies are unaffected \u2014 only local files are removed")
                                     : QStringLiteral("On local-only this is the sole copy \u2014 removing it is "
                                                      "permanent.");
        std::vector<QWidget*> title = {label(QStringLiteral("Clear recordings older than 30 days"), palette),
                                       subLabel(line, palette)};
        if (!data.clearReport.empty()) {
            QLabel* report = SettingsControls::text(storageText(data.clearReport), PMFont::make(12, QFont::Medium),
                                                    palette.text2, true);
            report->setObjectName(QStringLiteral("clearReport"));
            title.push_back(report);
        }
        rows.push_back(hair(palette));
        rows.push_back(row({column(title, 2)}, {smallButton(QStringLiteral("Clear old recordings\u2026"),
                                                            context.askConfirm, palette, "clearOldRecordings")}));
    }
    return group(rows, palette);
}

QWidget* diskCard(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    const SettingsData& data = context.data;
    DiskLook look = diskLook(data, palette);
    auto* header = new QWidget();
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(label(QStringLiteral("Free on ") + storageText(data.volumeName), palette));
    headerLayout->addStretch(1);
    auto* dot = new QWidget();
    dot->setFixedSize(7, 7);
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 3px;").arg(look.tint.name()));
    headerLayout->addWidget(dot, 0, Qt::AlignVCenter);
    headerLayout->addSpacing(6 - headerLayout->spacing());
    // Without a known free space the dot and the meter are faint marks; the verdict's words are text.
    const QColor verdictInk = data.diskSpaceKnown ? look.tint : palette.text3;
    QLabel* badge = SettingsControls::text(look.title, PMFont::make(12, QFont::DemiBold), verdictInk);
    badge->setObjectName(QStringLiteral("diskVerdict"));
    headerLayout->addWidget(badge);
    auto* figures = new QWidget();
    auto* figuresLayout = new QHBoxLayout(figures);
    figuresLayout->setContentsMargins(0, 7, 0, 0);
    QLabel* free =
        SettingsControls::text(storageText(data.diskFreeLabel), PMFont::make(11, QFont::Normal, true), palette.text3);
    free->setObjectName(QStringLiteral("diskFree"));
    figuresLayout->addWidget(free);
    figuresLayout->addStretch(1);
    figuresLayout->addWidget(
        SettingsControls::text(storageText(data.diskTotalLabel), PMFont::make(11, QFont::Normal, true), palette.text3));
    auto* section = new QWidget();
    auto* sectionLayout = new QVBoxLayout(section);
    sectionLayout->setContentsMargins(15, 13, 15, 13);
    sectionLayout->setSpacing(0);
    sectionLayout->addWidget(header);
    sectionLayout->addSpacing(9);
    bool dark = &palette == &PMPalette::dark();
    sectionLayout->addWidget(new UsedSpaceMeter(data.diskUsedFraction, look.tint, look.hazard, dark, palette));
    sectionLayout->addWidget(figures);
    auto* explanation = new QWidget();
    auto* explanationLayout = new QHBoxLayout(explanation);
    explanationLayout->setContentsMargins(15, 13, 15, 13);
    explanationLayout->setSpacing(10);
    explanationLayout->addWidget(new SettingsControls::Symbol("shield", 13, look.iconColour), 0, Qt::AlignTop);
    QLabel* words = SettingsControls::text(look.explanation, PMFont::make(12.5), palette.text2, true);
    words->setObjectName(QStringLiteral("diskExplanation"));
    explanationLayout->addWidget(words, 1);
    std::vector<QWidget*> parts = {section, hair(palette), explanation};
    if (look.hazard) {
        auto* bottom = new QWidget();
        auto* bottomLayout = new QHBoxLayout(bottom);
        bottomLayout->setContentsMargins(15, 0, 15, 14);
        bottomLayout->addStretch(1);
        bottomLayout->addWidget(smallButtonAccent(QStringLiteral("Clear old recordings\u2026"), context.askConfirm,
                                                  palette, "clearOldRecordings"));
        parts.push_back(bottom);
    }
    QWidget* card = group(parts, palette, &look.border);
    card->setObjectName(QStringLiteral("diskCard"));
    return card;
}

class ConfirmCard : public QWidget {
public:
    explicit ConfirmCard(const PMPalette& palette) : palette_(palette) { setFixedWidth(400); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 14, 14);
        painter.fillPath(shape, palette_.bg);
        painter.strokePath(shape, QPen(palette_.border, 0.5));
    }

private:
    const PMPalette& palette_;
};

class Scrim : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(0.32 * 255 + 0.5)));
    }
};

QWidget* confirmButton(const QString& title, QColor textColour, QColor fill, std::optional<QColor> stroke,
                       std::function<void()> action, const char* objectName) {
    ButtonLook look;
    look.font = PMFont::make(13, QFont::DemiBold);
    look.textColor = textColour;
    look.padding = QMargins(16, 9, 16, 9);
    look.radius = 9;
    look.fill = fill;
    look.stroke = stroke;
    auto* button = new PaintedButton(title, look, objectName);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] { action(); });
    return button;
}

} // namespace

QString confirmCopy(const SettingsData& data) {
    QString tail =
        data.signedIn
            ? QStringLiteral(" of local files from this computer. Any recordings you've already uploaded stay "
                             "safe in the cloud \u2014 this only clears the local copies. This can't be "
                             "undone.")
            : QStringLiteral(" of local files from this computer. This can't be undone.");
    return QStringLiteral("This removes ") + storageText(data.clearBytesLabel) + tail;
}

QWidget* make(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    return column({groupLabel(QStringLiteral("Local recordings"), palette), recordingsCard(context),
                   groupLabel(QStringLiteral("Disk space"), palette), diskCard(context)},
                  0);
}

QWidget* confirmOverlay(const PMPalette& palette, const SettingsData& data, std::function<void()> cancel,
                        std::function<void()> confirm, QWidget* parent) {
    auto* scrim = new Scrim(parent);
    scrim->setObjectName(QStringLiteral("confirmOverlay"));
    auto* centre = new QVBoxLayout(scrim);
    auto* card = new ConfirmCard(palette);
    card->setObjectName(QStringLiteral("confirmCard"));
    auto* shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setBlurRadius(40);
    shadow->setOffset(0, 24);
    card->setGraphicsEffect(shadow);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(22, 22, 22, 22);
    layout->setSpacing(0);
    QLabel* title = SettingsControls::text(QStringLiteral("Clear ") + QString::number(data.oldRecordingsCount) +
                                               QStringLiteral(" recordings older than 30 days?"),
                                           PMFont::make(15, QFont::Bold), palette.text, true);
    title->setObjectName(QStringLiteral("confirmTitle"));
    layout->addWidget(title);
    layout->addSpacing(9);
    QLabel* body = SettingsControls::text(confirmCopy(data), PMFont::make(13), palette.text2, true);
    body->setObjectName(QStringLiteral("confirmBody"));
    layout->addWidget(body);
    layout->addSpacing(20);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    buttons->addWidget(confirmButton(QStringLiteral("Cancel"), palette.text, palette.surface, palette.border,
                                     std::move(cancel), "confirmCancel"));
    buttons->addWidget(confirmButton(QStringLiteral("Clear local files"), Qt::white, palette.danger, std::nullopt,
                                     std::move(confirm), "confirmClear"));
    layout->addLayout(buttons);
    centre->addWidget(card, 0, Qt::AlignCenter);
    return scrim;
}

} // namespace App::SettingsStorageTab
