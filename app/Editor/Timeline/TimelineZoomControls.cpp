#include "app/Editor/Timeline/TimelineZoomControls.h"

#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Common/RingedSlider.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace App {
namespace {

constexpr int sliderWidth = 120;

EditorButton* zoomButton(const char* symbol, const QString& name, const QString& hint, const PMPalette& palette,
                         QWidget* parent) {
    EditorButtonLook look = EditorButtonLook::icon(symbol, 14, palette.text2, 24);
    look.radius = 6;
    auto* button = new EditorButton(QString(), look, {}, parent);
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setHint(hint);
    return button;
}

QString sliderStyle(const PMPalette& palette) {
    return QStringLiteral("QSlider::groove:horizontal { height: 4px; border-radius: 2px; background: %1; }"
                          "QSlider::sub-page:horizontal { height: 4px; border-radius: 2px; background: %2; }"
                          "QSlider::handle:horizontal { width: 12px; height: 12px; margin: -4px 0; border-radius: 6px;"
                          " background: %3; border: 1px solid %4; }"
                          "QSlider::handle:horizontal:disabled { background: %1; }")
        .arg(palette.s3.name(QColor::HexArgb), palette.faint.name(QColor::HexArgb), palette.popBg.name(QColor::HexArgb),
             palette.border.name(QColor::HexArgb));
}

} // namespace

TimelineZoomControls::TimelineZoomControls(std::function<void(double)> setZoom, const PMPalette& palette,
                                           QWidget* parent)
    : QWidget(parent), setZoom_(std::move(setZoom)),
      out_(zoomButton("minus.magnifyingglass", QStringLiteral("Zoom out"), QStringLiteral("Zoom out (Ctrl+\u2212)"),
                      palette, this)),
      slider_(new RingedSlider(palette, this)), in_(zoomButton("plus.magnifyingglass", QStringLiteral("Zoom in"),
                                                               QStringLiteral("Zoom in (Ctrl+=)"), palette, this)) {
    setObjectName(QStringLiteral("timelineZoom"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(out_);
    row->addWidget(slider_);
    row->addWidget(in_);
    slider_->setObjectName(QStringLiteral("timelineZoomSlider"));
    slider_->setAccessibleName(QStringLiteral("Timeline zoom"));
    HoverHint::attach(slider_, QStringLiteral("Zoom the timeline (Ctrl+scroll)"));
    slider_->setRange(0, sliderSteps);
    // An arrow key moves a hundredth of the range, Page Up and Down a tenth: a step a person sees.
    slider_->setSingleStep(sliderSteps / 100);
    slider_->setPageStep(sliderSteps / 10);
    slider_->setFixedWidth(sliderWidth);
    slider_->setFocusPolicy(Qt::TabFocus);
    slider_->setCursor(Qt::PointingHandCursor);
    slider_->setStyleSheet(sliderStyle(palette));
    connect(slider_, &QSlider::valueChanged, this, [this](int position) { ask(zoomAt(position, largest_)); });
    connect(out_, &QAbstractButton::clicked, this, [this] { ask(zoom_ / buttonStep); });
    connect(in_, &QAbstractButton::clicked, this, [this] { ask(zoom_ * buttonStep); });
    setFixedSize(sizeHint());
}

void TimelineZoomControls::showZoom(double zoom, double largest, bool enabled) {
    zoom_ = zoom;
    largest_ = largest;
    // The model's zoom moves the slider; only a person's move asks for a zoom.
    QSignalBlocker quiet(slider_);
    slider_->setValue(sliderPosition(zoom, largest));
    setEnabled(enabled && largest > 1);
    out_->setEnabled(isEnabled() && zoom > 1 + 1e-9);
    in_->setEnabled(isEnabled() && zoom < largest - 1e-9);
}

int TimelineZoomControls::sliderPosition(double zoom, double largest) {
    if (!(largest > 1) || !(zoom > 1)) return 0;
    return int(std::lround(std::clamp(std::log(zoom) / std::log(largest), 0.0, 1.0) * sliderSteps));
}

double TimelineZoomControls::zoomAt(int position, double largest) {
    if (!(largest > 1)) return 1;
    return std::pow(largest, std::clamp(double(position) / sliderSteps, 0.0, 1.0));
}

void TimelineZoomControls::ask(double zoom) {
    if (setZoom_ && std::isfinite(zoom)) setZoom_(zoom);
}

} // namespace App
