#include "app/Editor/Inspector/InspectorControls.h"

#include "app/Common/PMFont.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/TogglePill.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace App {
namespace {

constexpr double choicePaddingX = 12;
constexpr double choicePaddingY = 5;
constexpr double knobSide = 14;
constexpr double trackHeight = 4;

} // namespace

InspectorChoice::InspectorChoice(const QString& title, bool on, const PMPalette& palette, QWidget* parent, bool command)
    : QAbstractButton(parent), AccessibleChoice(command ? std::nullopt : std::optional(Kind::option)), on_(on),
      command_(command), palette_(palette) {
    setText(title);
    setAccessibleName(title);
    setFont(PMFont::make(11, QFont::Medium));
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize InspectorChoice::sizeHint() const {
    QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * choicePaddingX)),
            int(std::ceil(metrics.height() + 2 * choicePaddingY))};
}

void InspectorChoice::setOn(bool on) {
    if (on == on_) return;
    on_ = on;
    announceChosenChange(*this);
    update();
}

void InspectorChoice::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (command_)
        PopoverStyle::roundedRect(painter, box, 6, palette_.ctrlBg, palette_.ctrlBorder, 1);
    else if (on_)
        PopoverStyle::roundedRect(painter, box, 6, palette_.segSel, palette_.border, 1);
    painter.setPen(on_ || (command_ && isEnabled()) ? palette_.text : palette_.text3);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
    if (hasFocus()) PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4.5, palette_.text);
}

InspectorSlider::InspectorSlider(double value, double minimum, double maximum, const PMPalette& palette,
                                 std::function<void(double)> onChange, std::optional<Numbers> numbers, QWidget* parent)
    : QAbstractSlider(parent), AccessibleSlider(this), minimum_(minimum), maximum_(maximum), palette_(palette),
      onChange_(std::move(onChange)) {
    if (numbers) setScale({minimum * numbers->perUnit, maximum * numbers->perUnit, numbers->decimals, numbers->unit});
    setOrientation(Qt::Horizontal);
    setRange(0, InspectorLayout::steps);
    // An arrow key moves a hundredth of the range, Page Up and Down a tenth: a step a person sees.
    setSingleStep(InspectorLayout::steps / 100);
    setPageStep(InspectorLayout::steps / 10);
    setValueInRange(value);
    setFocusPolicy(Qt::TabFocus);
    setMinimumWidth(120);
    setFixedHeight(20);
    // Keys move the value at once; a drag asks only when the knob is let go, so one drag is one edit.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
        if (!isSliderDown() && onChange_) onChange_(valueInRange());
    });
}

double InspectorSlider::valueInRange() const {
    return minimum_ + (maximum_ - minimum_) * double(sliderPosition()) / InspectorLayout::steps;
}

void InspectorSlider::setValueInRange(double value) {
    // The value coming back while a drag is on is the one from before the drag; the drag reports its own when let go.
    if (isSliderDown()) return;
    double fraction = maximum_ > minimum_ && std::isfinite(value) ? (value - minimum_) / (maximum_ - minimum_) : 0;
    setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * InspectorLayout::steps)));
    if (std::isfinite(value)) showNumber(numberOf(value));
}

QString InspectorSlider::numberText(double value) const { return scale().text(numberOf(value)); }

double InspectorSlider::numberOf(double value) const {
    if (!(maximum_ > minimum_)) return scale().atMinimum;
    return scale().atMinimum + (scale().atMaximum - scale().atMinimum) * (value - minimum_) / (maximum_ - minimum_);
}

void InspectorSlider::follow(double x) {
    double usable = std::max(1.0, width() - knobSide);
    setSliderPosition(int(std::lround(std::clamp((x - knobSide / 2) / usable, 0.0, 1.0) * InspectorLayout::steps)));
}

void InspectorSlider::mousePressEvent(QMouseEvent* event) {
    setSliderDown(true);
    follow(event->position().x());
}

void InspectorSlider::mouseMoveEvent(QMouseEvent* event) {
    if (isSliderDown()) follow(event->position().x());
}

void InspectorSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSliderDown()) return;
    follow(event->position().x());
    setSliderDown(false);
    if (onChange_) onChange_(valueInRange());
}

void InspectorSlider::paintEvent(QPaintEvent*) {
    PopoverStyle::paintControl(*this, [this](QPainter& painter) { drawSlider(painter); });
}

void InspectorSlider::drawSlider(QPainter& painter) const {
    double fraction = double(sliderPosition()) / InspectorLayout::steps;
    double usable = width() - knobSide;
    double centreY = height() / 2.0;
    QRectF track(knobSide / 2, centreY - trackHeight / 2, usable, trackHeight);
    PopoverStyle::roundedRect(painter, track, trackHeight / 2, palette_.s3);
    PopoverStyle::roundedRect(painter, QRectF(track.left(), track.top(), usable * fraction, trackHeight),
                              trackHeight / 2, palette_.accent);
    QRectF knob(usable * fraction, centreY - knobSide / 2, knobSide, knobSide);
    painter.setPen(QPen(palette_.ctrlBorder, 1));
    painter.setBrush(palette_.ctrlBg);
    painter.drawEllipse(knob.adjusted(0.5, 0.5, -0.5, -0.5));
    if (hasFocus()) {
        QPainterPath ring;
        ring.addEllipse(knob.adjusted(-2, -2, 2, 2));
        PopoverStyle::focusRing(painter, ring, palette_.text);
    }
}

namespace InspectorLayout {

InspectorSlider::Numbers factor() { return {1, 1, QStringLiteral("×")}; }

InspectorSlider::Numbers percent() { return {100, 0, QStringLiteral("%")}; }

QVBoxLayout* column(QWidget* panel) {
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->setAlignment(Qt::AlignTop);
    return layout;
}

QLabel* title(const QString& text, const PMPalette& palette, QWidget* parent) {
    return PopoverStyle::label(text, PMFont::make(14, QFont::DemiBold), palette.text, parent);
}

QLabel* note(const QString& text, const PMPalette& palette, QWidget* parent) {
    return PopoverStyle::label(text, PMFont::make(11, QFont::Normal), palette.text2, parent, true);
}

QWidget* row(const QString& label, QWidget* control, const PMPalette& palette, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(PopoverStyle::label(label, PMFont::make(12.5, QFont::Normal), palette.text, row));
    layout->addStretch(1);
    control->setParent(row);
    // A control named only by its object name (a code word) is read out by the row's own words.
    if (control->accessibleName().isEmpty() || control->accessibleName() == control->objectName())
        control->setAccessibleName(label);
    layout->addWidget(control);
    return row;
}

QWidget* numberRow(const QString& name, InspectorSlider* slider, double value, const PMPalette& palette,
                   QWidget* parent) {
    // Named apart from its number: the number is the slider's value, which a reader hears as it changes.
    slider->setAccessibleName(name);
    return row(name + QStringLiteral("  ") + slider->numberText(value), slider, palette, parent);
}

void showNumberRow(QWidget* row, InspectorSlider& slider, double value) {
    if (auto* shown = row->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        shown->setText(slider.accessibleName() + QStringLiteral("  ") + slider.numberText(value));
    slider.setValueInRange(value);
}

QWidget* choices(const std::vector<QString>& titles, int selected, const PMPalette& palette,
                 std::function<void(int)> choose, QWidget* parent, const QString& objectPrefix, int columns) {
    auto* track = new QWidget(parent);
    auto* layout = new QGridLayout(track);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    int perRow = columns > 0 ? columns : int(titles.size());
    for (int i = 0; i < int(titles.size()); ++i) {
        auto* choice = new InspectorChoice(titles[std::size_t(i)], i == selected, palette, track);
        choice->setObjectName(objectPrefix + "-" + QString::number(i));
        QObject::connect(choice, &QAbstractButton::clicked, track, [choose, i] {
            if (choose) choose(i);
        });
        layout->addWidget(choice, i / std::max(perRow, 1), i % std::max(perRow, 1));
    }
    layout->setColumnStretch(perRow, 1);
    return track;
}

void choose(QWidget* choices, int selected) {
    QLayout* layout = choices->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* choice = qobject_cast<InspectorChoice*>(layout->itemAt(i)->widget())) choice->setOn(i == selected);
}

QWidget* button(const QString& title, const QString& name, std::function<void()> action, const PMPalette& palette,
                QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new InspectorChoice(title, false, palette, row, true);
    button->setObjectName(name);
    QObject::connect(button, &QAbstractButton::clicked, button, [action] {
        if (action) action();
    });
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

TogglePill* toggle(bool on, const PMPalette& palette, std::function<void(bool)> set, QWidget* parent,
                   const QString& name) {
    auto* pill = new TogglePill(on, palette, parent);
    pill->setObjectName(name);
    pill->setAccessibleName(name);
    QObject::connect(pill, &QAbstractButton::clicked, pill, [set, pill] {
        if (set) set(!pill->isOn());
    });
    return pill;
}

QString words(const std::string& name) {
    QStringList parts = QString::fromStdString(name).split('-', Qt::SkipEmptyParts);
    if (!parts.isEmpty()) parts.first() = parts.first().left(1).toUpper() + parts.first().mid(1).toLower();
    return parts.join(' ');
}

} // namespace InspectorLayout

} // namespace App
