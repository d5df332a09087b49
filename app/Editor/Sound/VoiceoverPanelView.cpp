#include "app/Editor/Sound/VoiceoverPanelView.h"

#include "app/Common/DevicePicker.h"
#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/TextContrast.h"
#include "app/Common/TogglePill.h"
#include "app/Editor/Common/RingedSlider.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace App {

namespace {

constexpr int recordDiameter = 64;
constexpr int faceDiameter = 52;
constexpr int stopSide = 24;
constexpr double stopRadius = 5;
constexpr int meterHeight = 6;
constexpr double loudLevel = 0.9;
constexpr double countdownOpacity = 0.85;
const QColor orange(255, 149, 0);
const QColor red(255, 59, 48);

QLabel* panelLabel(const QFont& font, const QColor& color, QWidget* parent, bool wraps = false) {
    auto* text = new QLabel(parent);
    text->setTextFormat(Qt::PlainText);
    text->setFont(font);
    QPalette colors = text->palette();
    colors.setColor(QPalette::WindowText, color);
    text->setPalette(colors);
    text->setWordWrap(wraps);
    return text;
}

using PhaseKind = VoiceoverPhase::Kind;

} // namespace

// The round record button: a ring with a face that follows the phase.
class VoiceoverPanelView::RecordButton : public QAbstractButton {
public:
    RecordButton(const PMPalette& palette, QWidget* parent) : QAbstractButton(parent), palette_(palette) {
        setFixedSize(recordDiameter, recordDiameter);
        setCursor(Qt::PointingHandCursor);
    }
    void setPhase(const VoiceoverPhase& phase) {
        phase_ = phase;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette_.border, 2));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring(1, 1, recordDiameter - 2, recordDiameter - 2);
        painter.drawEllipse(ring);
        if (hasFocus()) {
            QPainterPath focus;
            focus.addEllipse(ring);
            PopoverStyle::focusRing(painter, focus, palette_.text);
        }
        const QPointF centre(recordDiameter / 2.0, recordDiameter / 2.0);
        painter.setPen(Qt::NoPen);
        if (phase_.kind == PhaseKind::recording || phase_.kind == PhaseKind::saving) {
            painter.setBrush(palette_.accent);
            QRectF square(0, 0, stopSide, stopSide);
            square.moveCenter(centre);
            painter.drawRoundedRect(square, stopRadius, stopRadius);
            return;
        }
        QColor face = palette_.accent;
        if (phase_.kind == PhaseKind::countdown) face.setAlphaF(countdownOpacity);
        painter.setBrush(face);
        QRectF circle(0, 0, faceDiameter, faceDiameter);
        circle.moveCenter(centre);
        painter.drawEllipse(circle);
        if (phase_.kind == PhaseKind::countdown) {
            painter.setPen(Qt::white);
            painter.setFont(PMFont::make(26, QFont::Bold));
            painter.drawText(circle, Qt::AlignCenter, QString::number(phase_.secondsLeft));
        }
    }

private:
    const PMPalette& palette_;
    VoiceoverPhase phase_;
};

// One continuous bar: the track and, from the leading edge, the level.
class VoiceoverPanelView::Meter : public QWidget {
public:
    Meter(const PMPalette& palette, QWidget* parent) : QWidget(parent), palette_(palette) {
        setFixedHeight(meterHeight);
    }
    void setLevel(double level) {
        if (level == level_) return;
        level_ = std::isfinite(level) ? std::clamp(level, 0.0, 1.0) : 0;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const double radius = height() / 2.0;
        QColor track = palette_.border;
        track.setAlphaF(track.alphaF() * 0.5);
        painter.setBrush(track);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
        if (level_ <= 0) return;
        painter.setBrush(level_ > loudLevel ? orange : palette_.accent);
        painter.drawRoundedRect(QRectF(0, 0, width() * level_, height()), radius, radius);
    }

private:
    const PMPalette& palette_;
    double level_ = 0;
};

VoiceoverPanelView::VoiceoverPanelView(VoiceoverPanelState state, VoiceoverPanelActions actions, ColorScheme scheme,
                                       QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(PMPalette::forScheme(scheme)) {
    setObjectName("voiceoverPanel");
    setFixedWidth(panelWidth);
    build();
    refresh();
}

void VoiceoverPanelView::setState(VoiceoverPanelState state) {
    state_ = std::move(state);
    refresh();
}

std::string VoiceoverPanelView::clock(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    constexpr double largest = 9.0e14; // past this the tenths no longer fit the integer
    const long long t = static_cast<long long>(std::floor(std::min(seconds, largest) * 10));
    char text[64];
    std::snprintf(text, sizeof text, "%lld:%02lld.%lld", t / 600, (t / 10) % 60, t % 10);
    return text;
}

int VoiceoverPanelView::volumeLabel(double percent) {
    if (!std::isfinite(percent)) return 0;
    return static_cast<int>(std::floor(std::clamp(percent, 0.0, 100.0) + 0.5));
}

void VoiceoverPanelView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The panel opens on its main action, so Space starts a take. Left to itself the window would focus the first
    // control of its chain when the window manager activates it, which is the microphone's menu once the microphones
    // are listed: whether they were by then made Space open a menu on one machine and record on another.
    if (!event->spontaneous() && record_->isEnabled()) record_->setFocus(Qt::OtherFocusReason);
}

void VoiceoverPanelView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(14);
    addMicRow(column);
    addRecordRow(column);
    meter_ = new Meter(palette_, this);
    column->addWidget(meter_);
    addVolumeRow(column);
    addSwitches(column);
    // The system's orange and red as words, darkened along their hue where the light look's background needs it.
    note_ = panelLabel(PMFont::make(11), TextContrast::readableOn(orange, palette_.bg), this, true);
    error_ = panelLabel(PMFont::make(11), TextContrast::readableOn(red, palette_.bg), this, true);
    warning_ = panelLabel(PMFont::make(11), TextContrast::readableOn(orange, palette_.bg), this, true);
    error_->setObjectName("voiceoverError");
    warning_->setObjectName("voiceoverWarning");
    footnote_ = panelLabel(PMFont::make(10), palette_.text3, this, true);
    footnote_->setObjectName("voiceoverFootnote");
    for (QLabel* line : {note_, error_, warning_, footnote_}) column->addWidget(line);
}

void VoiceoverPanelView::addMicRow(QVBoxLayout* column) {
    auto* micRow = new QHBoxLayout();
    micRow->setSpacing(6);
    micRow->addWidget(new SymbolLabel("mic", 12, palette_.text2, this), 0, Qt::AlignVCenter);
    auto pick = [this](const std::string& deviceID) {
        if (actions_.selectMic) actions_.selectMic(deviceID);
    };
    mic_ = new DevicePicker(palette_, PopupLookButton::Look::borderless, pick, this);
    mic_->setObjectName("voiceoverMic");
    micRow->addWidget(mic_);
    micRow->addStretch(1);
    disconnected_ = panelLabel(PMFont::make(10), TextContrast::readableOn(orange, palette_.bg), this);
    disconnected_->setText("Chosen mic disconnected");
    micRow->addWidget(disconnected_);
    column->addLayout(micRow);
}

void VoiceoverPanelView::addRecordRow(QVBoxLayout* column) {
    auto* recordRow = new QHBoxLayout();
    recordRow->setSpacing(14);
    record_ = new RecordButton(palette_, this);
    record_->setObjectName("voiceoverRecord");
    connect(record_, &QAbstractButton::clicked, this, [this] {
        if (actions_.recordButton) actions_.recordButton();
    });
    recordRow->addWidget(record_);
    auto* clockColumn = new QVBoxLayout();
    clockColumn->setSpacing(4);
    clock_ = panelLabel(PMFont::make(22, QFont::DemiBold, true), palette_.text, this);
    clock_->setObjectName("voiceoverClock");
    status_ = panelLabel(PMFont::make(11), palette_.text2, this, true);
    status_->setObjectName("voiceoverStatus");
    clockColumn->addWidget(clock_);
    clockColumn->addWidget(status_);
    recordRow->addLayout(clockColumn, 1);
    column->addLayout(recordRow);
}

void VoiceoverPanelView::addVolumeRow(QVBoxLayout* column) {
    auto* volumeColumn = new QVBoxLayout();
    volumeColumn->setSpacing(4);
    auto* volumeRow = new QHBoxLayout();
    auto* volumeTitle = panelLabel(PMFont::make(11), palette_.text2, this);
    volumeTitle->setText("Input volume");
    volumeRow->addWidget(volumeTitle);
    volumeRow->addStretch(1);
    volume_ = panelLabel(PMFont::make(11, QFont::Normal, true), palette_.text, this);
    volume_->setObjectName("voiceoverVolumeNumber");
    volumeRow->addWidget(volume_);
    volumeColumn->addLayout(volumeRow);
    slider_ = new RingedSlider(palette_, this);
    slider_->setObjectName("voiceoverVolume");
    slider_->setAccessibleName("Input volume");
    // Tenths of a percent, so that the slider is continuous to the eye; read as the whole number beside its title.
    slider_->setRange(0, 1000);
    slider_->setScale({0, 100, 0, QString()});
    // An arrow moves a hundredth, Page Up and Down a tenth, as the editor's other sliders do.
    slider_->setSingleStep(10);
    slider_->setPageStep(100);
    slider_->setFocusPolicy(Qt::StrongFocus);
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (actions_.setInputVolume) actions_.setInputVolume(value / 10.0);
    });
    volumeColumn->addWidget(slider_);
    column->addLayout(volumeColumn);
}

TogglePill* VoiceoverPanelView::addSwitchRow(QVBoxLayout* column, const char* name, const QString& title,
                                             const QString& subtitle, bool on) {
    auto* row = new QHBoxLayout();
    auto* texts = new QVBoxLayout();
    texts->setSpacing(1);
    auto* heading = panelLabel(PMFont::make(12), palette_.text, this);
    heading->setText(title);
    auto* sub = panelLabel(PMFont::make(10), palette_.text3, this);
    sub->setText(subtitle);
    texts->addWidget(heading);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto* pill = new TogglePill(on, palette_, this);
    pill->setObjectName(name);
    pill->setAccessibleName(title);
    row->addWidget(pill);
    column->addLayout(row);
    return pill;
}

void VoiceoverPanelView::addSwitches(QVBoxLayout* column) {
    echo_ = addSwitchRow(column, "voiceoverEcho", "Echo reduction", "Keeps the video's sound out of your take",
                         state_.echoReduction);
    connect(echo_, &QAbstractButton::clicked, this, [this] {
        if (actions_.setEchoReduction) actions_.setEchoReduction(!state_.echoReduction);
    });
    mute_ = addSwitchRow(column, "voiceoverMute", "Mute project", "The video plays silently while you record",
                         state_.muteProject);
    connect(mute_, &QAbstractButton::clicked, this, [this] {
        if (actions_.setMuteProject) actions_.setMuteProject(!state_.muteProject);
    });
}

void VoiceoverPanelView::refresh() {
    const VoiceoverPanelState& s = state_;
    const bool idle = s.phase.kind == PhaseKind::idle;
    mic_->offer(QString::fromStdString(s.micName), DevicePicker::devicesOf(s.devices), s.micInUse);
    mic_->setEnabled(idle);
    disconnected_->setVisible(s.chosenMicDisconnected);

    record_->setPhase(s.phase);
    // Left enabled while the take is saved, which takes no press: a disabled button would hand the keyboard's focus
    // on to the next control, and Space, which stopped this take, would not start the next one from the button.
    record_->setEnabled(!s.micError);
    // While it counts in, the button and the keys cancel the take: nothing has been recorded to keep.
    const bool counting = s.phase.kind == PhaseKind::countdown;
    const QString tip = idle       ? "Record a voiceover from the playhead"
                        : counting ? "Cancel the take"
                                   : "Stop and keep the take";
    record_->setToolTip(tip);
    record_->setAccessibleName(tip);

    clock_->setText(QString::fromStdString(clock(s.elapsed)));
    status_->setText(QString::fromStdString(s.status));
    QPalette colors = status_->palette();
    colors.setColor(QPalette::WindowText, s.phase.kind == PhaseKind::recording ? palette_.accent : palette_.text2);
    status_->setPalette(colors);
    meter_->setLevel(s.level);

    const int shownVolume = volumeLabel(s.inputVolume);
    volume_->setText(slider_->scale().text(shownVolume));
    const int position = static_cast<int>(std::lround(s.inputVolume * 10));
    if (slider_->value() != position) {
        QSignalBlocker quiet(slider_);
        slider_->setValue(position);
    }
    slider_->showNumber(shownVolume);
    echo_->setOn(s.echoReduction);
    echo_->setEnabled(idle);
    mute_->setOn(s.muteProject);
    mute_->setEnabled(idle);

    auto line = [](QLabel* text, const std::optional<std::string>& value) {
        text->setVisible(value.has_value());
        if (value) text->setText(QString::fromStdString(*value));
    };
    line(note_, s.micNote);
    line(error_, s.micError);
    line(warning_, s.warning);
    footnote_->setText(idle       ? "Records from the playhead. The video plays while you speak."
                       : counting ? "Space or Esc cancels the take."
                                  : "Space or Esc stops. The take is kept.");
}

void VoiceoverPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette_.bg);
}

} // namespace App
