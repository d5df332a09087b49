#include "app/Editor/Canvas/EditorCanvas.h"

#include "Platform/media/player/Player.h"
#include "app/Common/PMFont.h"
#include "app/Editor/Canvas/EditorPlayerView.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/PanelState.h"
#include "app/Editor/Model/EditorPlaybackModel.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>

namespace App {

namespace {

constexpr double stageRadius = 12;
constexpr double analysingOpacity = 0.35;
constexpr double playSide = 58;

// The stage's still content: the poster stretched to the stage exactly, or a plain fill, clipped to its corners.
class StillStage : public QWidget {
public:
    StillStage(QImage poster, QColor fill, QWidget* parent)
        : QWidget(parent), poster_(std::move(poster)), fill_(std::move(fill)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setOpacity(double opacity) { opacity_ = opacity; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setOpacity(opacity_);
        QPainterPath shape;
        shape.addRoundedRect(rect(), stageRadius, stageRadius);
        painter.setClipPath(shape);
        if (poster_.isNull()) {
            painter.fillRect(rect(), fill_);
        } else {
            painter.drawImage(QRectF(rect()), poster_);
        }
    }

private:
    QImage poster_;
    QColor fill_;
    double opacity_ = 1;
};

// A soft shadow under the stage: rings of falling opacity out to the blur radius stand in for a Gaussian blur.
void paintStageShadow(QPainter& painter, const QRectF& stage) {
    constexpr double blur = 30;
    constexpr double offsetY = 18;
    constexpr int rings = 15;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QRectF base = stage.translated(0, offsetY);
    for (int i = rings; i >= 1; --i) {
        double spread = blur * i / rings - blur / 2;
        double alpha = 0.28 / rings * 1.6 * (1.0 - static_cast<double>(i - 1) / rings);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)));
        QRectF ring = base.adjusted(-spread, -spread, spread, spread);
        double radius = stageRadius + std::max(0.0, spread);
        painter.drawRoundedRect(ring, radius, radius);
    }
    painter.restore();
}

} // namespace

EditorCanvasState EditorCanvasState::make(Editor::EditorLoadPhase phase, const EditorPlaybackModel& playback,
                                          const std::optional<EditorLoadFailure>& failure) {
    EditorCanvasState state;
    state.phase = phase;
    state.isPlaying = playback.isPlaying();
    auto text = [](const std::string& value) { return QString::fromStdString(value); };
    state.failure =
        failure ? FailedToLoadEdge::texts(text(failure->title), text(failure->detail), text(failure->originalPath))
                : FailedToLoadEdge::texts(std::nullopt, std::nullopt, std::nullopt);
    if (failure) state.failedPath = std::filesystem::path(failure->originalPath);
    return state;
}

bool EditorCanvasState::sameShape(const EditorCanvasState& other) const {
    return phase == other.phase && failure == other.failure && failedPath == other.failedPath;
}

QRectF EditorCanvas::stageRect(QSizeF canvas) {
    double aw = canvas.width() - 2 * stageMargin;
    double ah = canvas.height() - 2 * stageMargin;
    QSizeF stage;
    if (aw > 0 && ah > 0) {
        double unit = std::min(ah / 9, aw / 16);
        stage = QSizeF(16 * unit, 9 * unit);
    } else {
        stage = QSizeF(std::max(aw, 0.0), std::max(ah, 0.0));
    }
    return QRectF(QPointF((canvas.width() - stage.width()) / 2, (canvas.height() - stage.height()) / 2), stage);
}

EditorCanvas::EditorCanvas(EditorCanvasState state, EditorCanvasActions actions, Platform::Player* player,
                           QImage posterFrame, bool showsLiveVideo, const PMPalette& palette,
                           const EditorPalette& editorPalette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), player_(player),
      posterFrame_(std::move(posterFrame)), showsLiveVideo_(showsLiveVideo), palette_(palette),
      editorPalette_(editorPalette) {
    setObjectName(QStringLiteral("EditorCanvas"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rebuild();
}

void EditorCanvas::setState(EditorCanvasState state) {
    showPanelState(
        state_, std::move(state), [this] { showPlaying(); }, [this] { rebuild(); });
}

void EditorCanvas::showPlaying() {
    if (!playButton_) return;
    EditorButtonLook look =
        EditorButtonLook::icon(state_.isPlaying ? "pause.fill" : "play.fill", 22, Qt::white, playSide);
    look.fill = QColor::fromRgbF(0, 0, 0, 0.32f);
    look.radius = playSide / 2;
    playButton_->setLook(look);
    playButton_->setHint(state_.isPlaying ? QStringLiteral("Pause (Space)") : QStringLiteral("Play (Space)"));
}

bool EditorCanvas::showsPlayer() const { return showsLiveVideo_ && player_; }

void EditorCanvas::rebuild() {
    delete stage_;
    delete playButton_;
    delete overlay_;
    stage_ = nullptr;
    playButton_ = nullptr;
    overlay_ = nullptr;
    bool failed = state_.phase == Editor::EditorLoadPhase::failed;
    bool analysing = state_.phase == Editor::EditorLoadPhase::analyzing;
    if (failed) {
        if (playerView_) playerView_->hide();
        auto reveal = [reveal = actions_.reveal, path = state_.failedPath] {
            if (reveal && path) reveal(*path);
        };
        overlay_ = new FailedToLoadEdge(state_.failure, reveal, actions_.tryAgain, palette_, this);
    } else {
        if (showsPlayer()) {
            if (!playerView_) playerView_ = new EditorPlayerView(player_, this);
            playerView_->setGraphicsEffect(nullptr);
            if (analysing) {
                auto* dim = new QGraphicsOpacityEffect(playerView_);
                dim->setOpacity(analysingOpacity);
                playerView_->setGraphicsEffect(dim);
            }
            playerView_->show();
        } else {
            auto* still = new StillStage(posterFrame_, editorPalette_.clipFill, this);
            still->setOpacity(analysing ? analysingOpacity : 1);
            stage_ = still;
        }
        playButton_ = new EditorButton(QString(), EditorButtonLook::icon("play.fill", 22, Qt::white, playSide),
                                       actions_.togglePlay, this);
        playButton_->setObjectName(QStringLiteral("Play"));
        showPlaying();
        // Hidden while analysing: a transparent button would still take clicks.
        playButton_->setVisible(!analysing);
        if (analysing) overlay_ = new AnalyzingOverlay(palette_, this);
    }
    for (auto* child : {stage_, static_cast<QWidget*>(playButton_), overlay_}) {
        if (child && !isHidden()) child->show();
    }
    if (playButton_) playButton_->raise();
    if (overlay_) overlay_->raise();
    placeChildren();
    update();
}

void EditorCanvas::placeChildren() {
    QRectF stage = stageRect(size());
    QRect stageBox = stage.toAlignedRect();
    if (stage_) stage_->setGeometry(stageBox);
    if (playerView_ && !playerView_->isHidden()) {
        playerView_->setGeometry(stageBox);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(QPointF(0, 0), stage.size()), stageRadius, stageRadius);
        playerView_->setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    if (playButton_) {
        playButton_->move(static_cast<int>(stage.center().x() - playSide / 2),
                          static_cast<int>(stage.center().y() - playSide / 2));
    }
    if (overlay_) overlay_->setGeometry(rect());
}

void EditorCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void EditorCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), editorPalette_.canvasBG);
    if (state_.phase == Editor::EditorLoadPhase::failed) return;
    QRectF stage = stageRect(size());
    if (stage.isEmpty()) return;
    painter.setOpacity(state_.phase == Editor::EditorLoadPhase::analyzing ? analysingOpacity : 1);
    paintStageShadow(painter, stage);
}

} // namespace App
