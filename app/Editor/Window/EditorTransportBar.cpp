#include "app/Editor/Window/EditorTransportBar.h"

#include "Editor/Coordinator/EditorCoordinator.h"
#include "app/Common/MenuPlacement.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorMenus.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Model/EditorViewModel.h"
#include "app/Editor/Timeline/EditorClipActions.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace App {
namespace {

constexpr int buttonSide = 32;
constexpr int sideMargin = 16;
constexpr int timesWidth = 240;

QColor faded(QColor color) {
    color.setAlphaF(color.alphaF() * 0.4f);
    return color;
}

EditorButtonLook speedLook(const PMPalette& palette, bool enabled) {
    EditorButtonLook look = EditorButtonLook::secondary(enabled ? palette.text : faded(palette.faint),
                                                        enabled ? palette.border : faded(palette.border), 12, 5);
    look.fillsWidth = false;
    look.padding = {10, 5, 10, 5};
    return look;
}

EditorButtonLook deleteLook(const PMPalette& palette, bool enabled) {
    EditorButtonLook look =
        EditorButtonLook::icon("trash", 15, enabled ? palette.text2 : faded(palette.faint), buttonSide);
    look.radius = 8;
    return look;
}

} // namespace

// A round button drawing its symbol with the painter: play, pause or a speaker with or without waves.
class EditorTransportBar::Button : public QAbstractButton {
public:
    enum class Symbol { play, pause, sound, muted };

    Button(const QString& name, const PMPalette& palette, QWidget* parent)
        : QAbstractButton(parent), palette_(palette) {
        setObjectName(name);
        setFixedSize(buttonSide, buttonSide);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    void showSymbol(Symbol symbol, const QString& title, const QString& hint) {
        symbol_ = symbol;
        setAccessibleName(title);
        HoverHint::attach(this, hint);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        bool filled = symbol_ == Symbol::play || symbol_ == Symbol::pause;
        painter.setPen(Qt::NoPen);
        painter.setBrush(filled ? palette_.text : underMouse() ? palette_.s3 : Qt::transparent);
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        QColor ink = !isEnabled() ? palette_.faint : filled ? palette_.bg : palette_.text2;
        painter.setBrush(ink);
        QPointF c = QRectF(rect()).center();
        switch (symbol_) {
        case Symbol::play: {
            QPainterPath triangle;
            triangle.moveTo(c + QPointF(-4, -6.5));
            triangle.lineTo(c + QPointF(7, 0));
            triangle.lineTo(c + QPointF(-4, 6.5));
            triangle.closeSubpath();
            painter.drawPath(triangle);
            break;
        }
        case Symbol::pause:
            painter.drawRoundedRect(QRectF(c.x() - 5.5, c.y() - 6, 4, 12), 1, 1);
            painter.drawRoundedRect(QRectF(c.x() + 1.5, c.y() - 6, 4, 12), 1, 1);
            break;
        case Symbol::sound:
        case Symbol::muted: {
            QPainterPath speaker;
            speaker.moveTo(c + QPointF(-7, -3));
            speaker.lineTo(c + QPointF(-4, -3));
            speaker.lineTo(c + QPointF(0, -7));
            speaker.lineTo(c + QPointF(0, 7));
            speaker.lineTo(c + QPointF(-4, 3));
            speaker.lineTo(c + QPointF(-7, 3));
            speaker.closeSubpath();
            painter.drawPath(speaker);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
            if (symbol_ == Symbol::sound) {
                painter.drawArc(QRectF(c.x() - 3, c.y() - 4, 8, 8), -50 * 16, 100 * 16);
                painter.drawArc(QRectF(c.x() - 4, c.y() - 7, 14, 14), -50 * 16, 100 * 16);
            } else {
                painter.drawLine(c + QPointF(3, -3), c + QPointF(8, 3));
                painter.drawLine(c + QPointF(8, -3), c + QPointF(3, 3));
            }
            break;
        }
        }
        if (hasFocus()) {
            // Inside the disc, in the ink that stands out on it.
            QPainterPath ring;
            ring.addEllipse(QRectF(rect()).adjusted(3.5, 3.5, -3.5, -3.5));
            PopoverStyle::focusRing(painter, ring, filled ? palette_.bg : palette_.text);
        }
    }

private:
    const PMPalette& palette_;
    Symbol symbol_ = Symbol::play;
};

// The playhead's time in the text's colour, then "/ " and the length fainter, on one line. A label, so that a screen
// reader reads both as one text and hears it change as the playhead moves; it passes the pointer on to the bar.
class EditorTransportBar::Times : public QLabel {
public:
    Times(const PMPalette& palette, QWidget* parent) : QLabel(parent), palette_(palette) {
        setObjectName("playheadTime");
        setTextFormat(Qt::PlainText);
        setFont(EditorType::time());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // The label's own text changes only as the shown tenths do; its reading changes with it.
    void showTimes(double now, double length) {
        now_ = editorPreciseTimeLabel(now);
        length_ = editorPreciseTimeLabel(length);
        const QString whole = now_ + QStringLiteral(" / ") + length_;
        if (text() != whole) setText(whole);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        const QRectF place(rect());
        painter.setPen(palette_.text);
        painter.drawText(place, Qt::AlignVCenter | Qt::AlignLeft, now_);
        const double nowWidth = QFontMetricsF(font()).horizontalAdvance(now_ + " ");
        painter.setPen(palette_.text3);
        painter.drawText(place.adjusted(nowWidth, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, "/ " + length_);
    }

private:
    const PMPalette& palette_;
    QString now_;
    QString length_;
};

EditorTransportBar::State EditorTransportBar::State::make(const EditorViewModel& model) {
    State state;
    state.ready = model.isReady();
    state.isPlaying = model.playback().isPlaying();
    state.currentTime = model.playback().currentTime();
    state.length = model.timelineLength();
    state.isMuted = model.playback().isMuted();
    state.speed = EditorClipActions::clipSpeedAtPlayhead(model);
    state.canDelete = EditorClipActions::canDeleteSelected(model);
    state.deleteHint = QString::fromStdString(EditorClipActions::deleteSelectedHint(model));
    return state;
}

EditorTransportBar::EditorTransportBar(State state, Actions actions, const PMPalette& palette,
                                       const EditorPalette& editorPalette, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), palette_(palette), ed_(editorPalette),
      play_(new Button("playPause", palette, this)), times_(new Times(palette, this)),
      mute_(new Button("mute", palette, this)),
      speed_(new EditorButton(QString(), speedLook(palette, false), {}, this)),
      delete_(new EditorButton(QString(), deleteLook(palette, false), {}, this)) {
    setObjectName("transportBar");
    setFixedHeight(height);
    // Beside the play button, outside the layout: the times never move the buttons, however wide they grow. A fixed
    // size keeps a new text from asking the bar for a new layout ten times a second.
    times_->setGeometry(sideMargin + buttonSide + 12, 0, timesWidth, height);
    times_->setFixedSize(timesWidth, height);
    MenuPlacement::watchInput();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    layout->addWidget(play_);
    layout->addStretch(1);
    layout->setSpacing(8);
    speed_->setObjectName("clipSpeed");
    speed_->setHint("Change the speed of the clip under the playhead (S)");
    layout->addWidget(speed_);
    delete_->setEnabled(false); // as its look is drawn until the state says otherwise
    delete_->setObjectName("deleteSelected");
    delete_->setAccessibleName("Delete");
    layout->addWidget(delete_);
    layout->addWidget(mute_);
    // Tab goes as the eye does, left to right, not in the order the buttons were made.
    QWidget::setTabOrder(play_, speed_);
    QWidget::setTabOrder(speed_, delete_);
    QWidget::setTabOrder(delete_, mute_);
    connect(speed_, &QAbstractButton::clicked, this, &EditorTransportBar::showSpeedMenu);
    connect(delete_, &QAbstractButton::clicked, this, [this] {
        if (actions_.deleteSelected) actions_.deleteSelected();
    });
    connect(play_, &QAbstractButton::clicked, this, [this] {
        if (actions_.togglePlay) actions_.togglePlay();
    });
    connect(mute_, &QAbstractButton::clicked, this, [this] {
        if (actions_.toggleMuted) actions_.toggleMuted();
    });
    setState(state);
}

void EditorTransportBar::setState(State state) {
    state_ = state;
    times_->showTimes(state_.currentTime, state_.length);
    play_->setEnabled(state_.ready);
    play_->showSymbol(state_.isPlaying ? Button::Symbol::pause : Button::Symbol::play,
                      state_.isPlaying ? "Pause" : "Play", state_.isPlaying ? "Pause (Space)" : "Play (Space)");
    mute_->showSymbol(state_.isMuted ? Button::Symbol::muted : Button::Symbol::sound,
                      state_.isMuted ? "Unmute preview" : "Mute preview",
                      state_.isMuted ? "Unmute the preview" : "Mute the preview (the export keeps its sound)");
    // The playhead moves the state many times a second: the buttons are redrawn only when what they say changes.
    const bool hasSpeed = state_.speed.has_value();
    const QString speedLabel = hasSpeed ? QString::fromStdString(Editor::EditorClips::clipSpeedLabel(*state_.speed))
                                        : QStringLiteral("\u2014");
    const QString speedText = "Speed " + speedLabel;
    if (speed_->text() != speedText) {
        speed_->setText(speedText);
        // A reader hears the speed the button shows; with no clip under the playhead there is none to hear.
        speed_->setAccessibleName(hasSpeed ? "Clip speed " + speedLabel : QStringLiteral("Clip speed"));
        speed_->setLook(speedLook(palette_, hasSpeed));
        speed_->setEnabled(hasSpeed);
    }
    if (delete_->isEnabledTo(this) != state_.canDelete) {
        delete_->setLook(deleteLook(palette_, state_.canDelete));
        delete_->setEnabled(state_.canDelete);
    }
    delete_->setHint(state_.deleteHint);
}

void EditorTransportBar::showSpeedMenu() {
    if (!state_.speed) return;
    QPointer<EditorTransportBar> self(this);
    auto menu = EditorMenus::buildClipSpeedMenu(*state_.speed, [self](double speed) {
        if (self && self->actions_.setClipSpeed) self->actions_.setClipSpeed(speed);
    });
    EditorMenus::open(std::move(menu), this, "clipSpeedMenu", speed_);
}

void EditorTransportBar::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), palette_.bg); }

} // namespace App
