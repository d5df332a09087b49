#include "app/Editor/Share/ShareBlocks.h"

#include "Platform/foundation/TextFormat.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/RoundedBox.h"
#include "app/Common/SpinnerRing.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/InspectorSegment.h"
#include "app/Editor/Common/PointerCursor.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace App::ShareBlocks {

using Editor::EditorExportQuality;

QString durationText(int64_t milliseconds) {
    int64_t ms = std::max<int64_t>(0, milliseconds);
    return QString::asprintf("%lld:%02lld", static_cast<long long>(ms / 60000),
                             static_cast<long long>((ms / 1000) % 60));
}

QString linkText(const std::optional<std::string>& url) {
    if (!url) return QStringLiteral("\u2014");
    QString text = QString::fromStdString(*url);
    text.remove(QStringLiteral("https://"));
    text.remove(QStringLiteral("http://"));
    return text;
}

int percent(double progress) {
    if (progress >= 1) return 100;
    if (!(progress > 0)) return 0;
    return static_cast<int>(std::round(progress * 100));
}

QString sizeText(std::optional<int64_t> bytes) {
    if (!bytes || *bytes < 2) return QStringLiteral("\u2014");
    return QString::fromStdString(Platform::fileByteCount(*bytes));
}

QString metaLine(EditorExportQuality quality, int64_t durationMs, std::optional<int64_t> uploadedSizeBytes) {
    const QString separator = QStringLiteral(" \u00B7 ");
    QString line = (quality == EditorExportQuality::p720 ? QStringLiteral("720p") : QStringLiteral("1080p")) +
                   separator + durationText(durationMs);
    if (uploadedSizeBytes && *uploadedSizeBytes > 1) {
        line += separator + QString::fromStdString(Platform::fileByteCount(*uploadedSizeBytes));
    }
    return line;
}

namespace {

// The 16:9 placeholder card: a play disc in its middle, the duration badge in its bottom-trailing corner.
class ThumbnailPreview : public QWidget {
public:
    ThumbnailPreview(QString duration, const PMPalette& palette) : duration_(std::move(duration)), palette_(palette) {
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return static_cast<int>(std::round(width * 9.0 / 16.0)); }
    QSize sizeHint() const override { return {316, heightForWidth(316)}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PopoverStyle::roundedRect(painter, rect(), 7, palette_.s2);
        QRectF disc(width() / 2.0 - 20, height() / 2.0 - 20, 40, 40);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette_.faint);
        painter.drawEllipse(disc);
        PMSymbol::paint(painter, disc.adjusted(12.5, 12.5, -12.5, -12.5), "play.fill", palette_.onAccent);
        QFont font = PMFont::make(11, QFont::DemiBold, true);
        QFontMetricsF metrics(font);
        QSizeF badge(metrics.horizontalAdvance(duration_) + 12, metrics.height() + 4);
        QRectF box(width() - 8 - badge.width(), height() - 8 - badge.height(), badge.width(), badge.height());
        PopoverStyle::roundedRect(painter, box, 6, QColor(0, 0, 0, 153));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::AlignCenter, duration_);
    }

private:
    QString duration_;
    const PMPalette& palette_;
};

RoundedBox* card(double radius, const QColor& fill) {
    auto* box = new RoundedBox(radius, fill);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return box;
}

QLabel* wrappingText(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr) {
    return PopoverStyle::label(text, font, color, parent, true);
}

} // namespace

QWidget* thumbnailPreview(int64_t durationMs, const PMPalette& palette) {
    return new ThumbnailPreview(durationText(durationMs), palette);
}

QWidget* infoBox(const QString& text, const PMPalette& palette) {
    auto* box = card(7, palette.s2);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(7);
    row->addWidget(new SymbolLabel("info.circle", 11, palette.faint, box), 0, Qt::AlignTop);
    row->addWidget(wrappingText(text, PMFont::make(11.5, QFont::Normal), palette.text2, box), 1);
    return box;
}

QWidget* statTile(const QString& value, const QString& caption, const PMPalette& palette) {
    auto* box = card(7, palette.s2);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    column->addWidget(PopoverStyle::label(value, PMFont::make(14, QFont::DemiBold), palette.text, box));
    column->addWidget(PopoverStyle::label(caption, PMFont::make(11, QFont::Normal), palette.text3, box));
    return box;
}

QWidget* failureDetail(const QString& text, const PMPalette& palette) {
    if (text.trimmed().isEmpty()) return nullptr;
    auto* box = card(6, palette.s2);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(8, 8, 8, 8);
    auto* label = wrappingText(text, PMFont::make(11, QFont::Normal, true), palette.text3, box);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label);
    return box;
}

QWidget* qualityToggle(EditorExportQuality quality, const std::function<void(EditorExportQuality)>& setQuality,
                       const PMPalette& palette) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        PopoverStyle::label(QStringLiteral("Export quality"), PMFont::make(12, QFont::Normal), palette.text2, row));
    layout->addStretch(1);
    auto* track = new RoundedBox(6, palette.segTrack, Qt::transparent, 0, row);
    auto* segments = new QHBoxLayout(track);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(2);
    auto choose = [setQuality](EditorExportQuality chosen) {
        return [setQuality, chosen] {
            if (setQuality) setQuality(chosen);
        };
    };
    bool is720 = quality == EditorExportQuality::p720;
    segments->addWidget(
        new InspectorSegment(QStringLiteral("1080p"), !is720, palette, choose(EditorExportQuality::p1080), track));
    segments->addWidget(
        new InspectorSegment(QStringLiteral("720p"), is720, palette, choose(EditorExportQuality::p720), track));
    layout->addWidget(track);
    return row;
}

SpinnerLine::SpinnerLine(const QString& text, const PMPalette& palette) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SpinnerRing(palette, SpinnerRing::defaultSide, this));
    text_ = wrappingText(text, PMFont::make(13, QFont::DemiBold), palette.text, this);
    layout->addWidget(text_, 1);
}

void SpinnerLine::setText(const QString& text) {
    if (text_->text() != text) text_->setText(text);
}

SpinnerLine* spinnerLine(const QString& text, const PMPalette& palette) { return new SpinnerLine(text, palette); }

QWidget* statusLine(const std::string& symbol, const QString& text, const QColor& color) {
    return new SymbolTextLabel(symbol, 13, text, PMFont::make(13, QFont::DemiBold), color, 8, true);
}

namespace {

// The chip: with an action a small filled button, without one an outlined label that does nothing.
QWidget* chipView(const QString& chip, std::function<void()> action, const PMPalette& palette) {
    EditorButtonLook look;
    look.font = PMFont::make(11, QFont::DemiBold);
    look.radius = 6;
    look.padding = {9, 3, 9, 3};
    if (action) {
        look.content = palette.onAccent;
        look.fill = palette.accent;
    } else {
        look.content = palette.accent;
        look.line = palette.accent;
    }
    auto* button = new EditorButton(chip, look, std::move(action));
    button->setObjectName(chip);
    if (!look.line.alpha()) return button;
    // An inert chip takes no clicks and keeps the ordinary pointer.
    button->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setFocusPolicy(Qt::NoFocus);
    button->unsetCursor();
    return button;
}

} // namespace

QWidget* linkRow(const QString& link, const QString& chip, std::function<void()> chipAction, const PMPalette& palette) {
    auto* box = new RoundedBox(7, palette.s2, palette.border, 1);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    auto* text = new MiddleElidedLabel(link, PMFont::make(12, QFont::Normal, true), palette.text, 1, box);
    text->setObjectName(QStringLiteral("share link"));
    row->addWidget(text, 1);
    row->addSpacing(4);
    row->addWidget(chipView(chip, std::move(chipAction), palette));
    return box;
}

ProgressBlock::ProgressBlock(double progress, const QString& label, const std::optional<QString>& detail,
                             const PMPalette& palette) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    bar_ = new ProgressLine(progress, palette.accent, palette.s3, this);
    column->addWidget(bar_);
    auto* row = new QHBoxLayout;
    label_ = PopoverStyle::label(label, PMFont::make(11, QFont::Normal), palette.text2, this);
    row->addWidget(label_);
    row->addStretch(1);
    if (detail) {
        detail_ = PopoverStyle::label(*detail, PMFont::make(11, QFont::Normal), palette.text3, this);
        row->addWidget(detail_);
    }
    column->addLayout(row);
}

void ProgressBlock::setValues(double progress, const QString& label, const std::optional<QString>& detail) {
    bar_->setProgress(progress);
    if (label_->text() != label) label_->setText(label);
    if (detail_ && detail && detail_->text() != *detail) detail_->setText(*detail);
}

ProgressBlock* progressBlock(double progress, const QString& label, const std::optional<QString>& detail,
                             const PMPalette& palette) {
    return new ProgressBlock(progress, label, detail, palette);
}

QWidget* explanation(const QString& text, const PMPalette& palette) {
    return wrappingText(text, PMFont::make(11.5, QFont::Normal), palette.text3);
}

QWidget* reassurance(const PMPalette& palette) {
    return wrappingText(QStringLiteral("Your recording is safe on disk \u2014 nothing was lost."),
                        PMFont::make(12, QFont::DemiBold), palette.sage);
}

EditorButton* primary(const QString& title, const std::string& icon, std::function<void()> action,
                      const PMPalette& palette) {
    EditorButtonLook look = EditorButtonLook::primary(palette);
    look.symbol = icon;
    look.symbolSize = icon.empty() ? 0 : 11;
    auto* button = new EditorButton(title, look, std::move(action));
    button->setObjectName(title);
    return button;
}

EditorButton* secondary(const QString& title, std::function<void()> action, const PMPalette& palette) {
    auto* button =
        new EditorButton(title, EditorButtonLook::secondary(palette.text, palette.border), std::move(action));
    button->setObjectName(title);
    return button;
}

} // namespace App::ShareBlocks
