#include "app/Settings/SettingsControls.h"

#include "app/Common/AccessibleChoice.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>

#include <cmath>

namespace App::SettingsControls {

QLabel* text(const QString& content, const QFont& font, const QColor& color, bool wraps, QWidget* parent) {
    auto* label = new QLabel(content, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, color);
    label->setPalette(colours);
    label->setWordWrap(wraps);
    if (wraps) {
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    return label;
}

Symbol::Symbol(const char* name, double designPoints, QColor color, QWidget* parent)
    : QWidget(parent), name_(name), size_(static_cast<int>(std::lround(designPoints * 1.2))), color_(color) {
    setObjectName(QStringLiteral("symbol.") + QString::fromLatin1(name));
    setFixedSize(sizeHint());
}

QSize Symbol::sizeHint() const { return {size_, size_}; }

void Symbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PMSymbol::paint(painter, QRectF(rect()), name_, color_);
}

Toggle::Toggle(bool on, const PMPalette& palette, const QString& accessibleName, const char* objectName,
               QWidget* parent)
    : QAbstractButton(parent), palette_(palette) {
    setCheckable(true);
    setChecked(on);
    setObjectName(QString::fromLatin1(objectName));
    setAccessibleName(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(38, 23);
    setCursor(Qt::PointingHandCursor);
}

void Toggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF track(0, 0, 38, 23);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? palette_.accent : palette_.s3);
    painter.drawRoundedRect(track, 11.5, 11.5);
    painter.setBrush(Qt::white);
    double knobX = isChecked() ? 38 - 2 - 19 : 2;
    painter.drawEllipse(QRectF(knobX, 2, 19, 19));
    if (hasFocus()) PopoverStyle::focusRing(painter, track.adjusted(0.5, 0.5, -0.5, -0.5), 11, palette_.text);
}

HazardStripes::HazardStripes(QColor base, QColor dark, QWidget* parent) : QWidget(parent), base_(base), dark_(dark) {}

void HazardStripes::paint(QPainter& painter, const QRectF& area, const QColor& base, const QColor& dark) {
    double w = area.width();
    double h = area.height();
    painter.fillRect(area, base);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dark);
    for (double x = -h; x < w; x += 10) {
        QPolygonF stripe({QPointF(x, h), QPointF(x + h, 0), QPointF(x + h + 5, 0), QPointF(x + 5, h)});
        painter.drawPolygon(stripe.translated(area.topLeft()));
    }
}

void HazardStripes::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    paint(painter, rect(), base_, dark_);
}

namespace {

class SegmentTrack : public QWidget {
public:
    SegmentTrack(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        const double radius = std::min(8.0, std::min(width(), height()) / 2.0);
        track.addRoundedRect(QRectF(rect()), radius, radius);
        painter.fillPath(track, fill_);
    }

private:
    QColor fill_;
};

} // namespace

namespace {

// One option of a segmented choice; a screen reader reads it as an option, checked when selected.
class SegmentButton : public PaintedButton, public AccessibleChoice {
public:
    SegmentButton(const QString& title, bool selected, const PMPalette& palette, QWidget* parent);
    bool isAccessibleChosen() const override { return selected_; }
    void setSelected(bool selected, const PMPalette& palette);

private:
    bool selected_;
};

ButtonLook segmentLook(bool isSelected, const PMPalette& palette) {
    ButtonLook look;
    look.font = PMFont::make(12.5, isSelected ? QFont::DemiBold : QFont::Medium);
    look.textColor = isSelected ? palette.text : palette.text2;
    look.padding = QMargins(14, 4, 14, 4);
    look.radius = 6;
    if (isSelected) look.fill = palette.surface;
    return look;
}

SegmentButton::SegmentButton(const QString& title, bool selected, const PMPalette& palette, QWidget* parent)
    : PaintedButton(title, segmentLook(selected, palette), "segment", parent), AccessibleChoice(Kind::option),
      selected_(selected) {
    readAsChoice(*this);
}

void SegmentButton::setSelected(bool selected, const PMPalette& palette) {
    setLook(text(), segmentLook(selected, palette));
    if (selected == selected_) return;
    selected_ = selected;
    announceChosenChange(*this);
}

// The segments of a track `segmented` made, in their order.
std::vector<SegmentButton*> segmentsOf(QWidget& track) {
    std::vector<SegmentButton*> segments;
    QLayout* layout = track.layout();
    for (int index = 0; layout != nullptr && index < layout->count(); ++index)
        if (auto* segment = dynamic_cast<SegmentButton*>(layout->itemAt(index)->widget())) segments.push_back(segment);
    return segments;
}

} // namespace

QWidget* segmented(const std::vector<QString>& titles, std::optional<size_t> selected, const PMPalette& palette,
                   std::function<void(size_t)> onPick, const char* objectName) {
    auto* track = new SegmentTrack(palette.segTrack, nullptr);
    track->setObjectName(QString::fromLatin1(objectName));
    track->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(track);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (size_t index = 0; index < titles.size(); ++index) {
        bool isSelected = selected && *selected == index;
        auto* segment = new SegmentButton(titles[index], isSelected, palette, track);
        segment->setObjectName(QString::fromLatin1(objectName) + QLatin1Char('.') + titles[index]);
        QObject::connect(segment, &QAbstractButton::clicked, track, [onPick, index] { onPick(index); });
        layout->addWidget(segment);
    }
    return track;
}

void showSegment(QWidget& root, const char* objectName, std::optional<size_t> selected, const PMPalette& palette) {
    auto* track = root.findChild<QWidget*>(QString::fromLatin1(objectName));
    if (track == nullptr) return;
    std::vector<SegmentButton*> segments = segmentsOf(*track);
    for (size_t index = 0; index < segments.size(); ++index)
        segments[index]->setSelected(selected && *selected == index, palette);
}

void showToggle(QWidget& root, const char* objectName, bool on) {
    auto* toggle = dynamic_cast<Toggle*>(root.findChild<QWidget*>(QString::fromLatin1(objectName)));
    if (toggle == nullptr || toggle->isChecked() == on) return;
    // Only the picture follows: the store already holds the value, and telling it again would echo.
    QSignalBlocker quiet(toggle);
    toggle->setChecked(on);
    toggle->update();
}

PaintedButton* popupButton(const QString& title, const PMPalette& palette, const char* objectName) {
    ButtonLook look;
    look.font = PMFont::make(12.5);
    look.textColor = palette.text;
    look.padding = QMargins(11, 5, 11, 5);
    look.radius = 7;
    look.fill = palette.ctrlBg;
    look.stroke = palette.border;
    look.trailingSymbol = "chevron.up.chevron.down";
    look.trailingSymbolPoints = 9;
    look.trailingSymbolColor = palette.faint;
    return new PaintedButton(title, look, objectName);
}

} // namespace App::SettingsControls
