#include "app/Common/AccessibleSlider.h"

#include <QAbstractSlider>
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include <algorithm>
#include <cmath>

namespace App {
namespace {

// Asks the slider for its number on every call: the knob and the owner move it at any time.
class SliderReading : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SliderReading(QAbstractSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override {
        const AccessibleSlider* shown = reading();
        if (kind == QAccessible::Value && shown != nullptr) return shown->scale().text(shown->readNumber());
        return QAccessibleWidget::text(kind);
    }

    QVariant currentValue() const override {
        const AccessibleSlider* shown = reading();
        return shown != nullptr ? QVariant(shown->readNumber()) : QVariant();
    }
    void setCurrentValue(const QVariant& value) override {
        const AccessibleSlider* shown = reading();
        bool number = false;
        const double asked = value.toDouble(&number);
        // As a key moves it: the slider tells its owner of the new place.
        if (shown != nullptr && number && std::isfinite(asked) && slider()->isEnabled())
            slider()->setSliderPosition(shown->positionOf(asked));
    }
    QVariant maximumValue() const override {
        const AccessibleSlider* shown = reading();
        return shown != nullptr ? QVariant(std::max(shown->scale().atMinimum, shown->scale().atMaximum)) : QVariant();
    }
    QVariant minimumValue() const override {
        const AccessibleSlider* shown = reading();
        return shown != nullptr ? QVariant(std::min(shown->scale().atMinimum, shown->scale().atMaximum)) : QVariant();
    }
    QVariant minimumStepSize() const override {
        const AccessibleSlider* shown = reading();
        if (shown == nullptr) return {};
        const int from = slider()->minimum();
        return std::abs(shown->numberAt(from + slider()->singleStep()) - shown->numberAt(from));
    }

private:
    QAbstractSlider* slider() const { return static_cast<QAbstractSlider*>(widget()); }
    const AccessibleSlider* reading() const {
        return isValid() ? dynamic_cast<const AccessibleSlider*>(object()) : nullptr;
    }
};

QAccessibleInterface* sliderReading(const QString&, QObject* object) {
    auto* slider = qobject_cast<QAbstractSlider*>(object);
    return slider != nullptr && dynamic_cast<AccessibleSlider*>(object) != nullptr ? new SliderReading(slider)
                                                                                   : nullptr;
}

} // namespace

double SliderScale::rounded(double number) const {
    const double scale = std::pow(10.0, decimals);
    return std::round(number * scale) / scale;
}

QString SliderScale::text(double number) const {
    // Plus zero: a number that rounds to nothing from below would write "-0".
    return QString::number(rounded(number) + 0.0, 'f', decimals) + unit;
}

AccessibleSlider::AccessibleSlider(QAbstractSlider* slider, SliderScale scale)
    : slider_(*slider), scale_(std::move(scale)) {
    static const bool installed = [] {
        QAccessible::installFactory(sliderReading);
        return true;
    }();
    (void)installed;
}

void AccessibleSlider::setScale(SliderScale scale) {
    scale_ = std::move(scale);
    shown_.reset();
}

void AccessibleSlider::showNumber(double number) {
    if (!std::isfinite(number)) return;
    const QString before = scale_.text(readNumber());
    shown_ = Shown{slider_.sliderPosition(), number};
    if (scale_.text(number) == before) return;
    QAccessibleValueChangeEvent event(&slider_, readNumber());
    QAccessible::updateAccessibility(&event);
}

double AccessibleSlider::readNumber() const {
    const int position = slider_.sliderPosition();
    return scale_.rounded(shown_ && shown_->position == position ? shown_->number : numberAt(position));
}

double AccessibleSlider::numberAt(int position) const {
    const int span = slider_.maximum() - slider_.minimum();
    if (span <= 0) return scale_.atMinimum;
    return scale_.atMinimum + (scale_.atMaximum - scale_.atMinimum) * double(position - slider_.minimum()) / span;
}

int AccessibleSlider::positionOf(double number) const {
    const double width = scale_.atMaximum - scale_.atMinimum;
    if (width == 0) return slider_.minimum();
    const double fraction = std::clamp((number - scale_.atMinimum) / width, 0.0, 1.0);
    return slider_.minimum() + int(std::lround(fraction * (slider_.maximum() - slider_.minimum())));
}

} // namespace App
