#include "app/UI/Editor/EditorWindowContent.h"

#include "app/UI/Editor/EditorPlayerView.h"
#include "app/UI/Editor/EditorViewModel.h"
#include "app/UI/PMFont.h"
#include "app/UI/PopoverButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace App {

namespace {

constexpr int contentInset = 16;

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

EditorWindowContent::EditorWindowContent(EditorViewModel& viewModel, ColorScheme scheme, Actions actions,
                                         QWidget* parent)
    : QWidget(parent), viewModel_(&viewModel), palette_(PMPalette::forScheme(scheme)), actions_(std::move(actions)) {
    setObjectName("editorContent");
    if (viewModel.failure())
        buildFailed();
    else
        buildEditor();
}

std::string EditorWindowContent::timeLabel(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "0:00";
    // Past this no whole count of seconds fits the integer: the label stops growing rather than wrapping.
    constexpr double largest = 9.0e15;
    const long long whole = static_cast<long long>(std::floor(std::min(seconds, largest)));
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    return text;
}

void EditorWindowContent::buildEditor() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(contentInset, contentInset, contentInset, contentInset);
    column->setSpacing(12);
    playerView_ = new EditorPlayerView(viewModel_->player(), this);
    playerView_->setObjectName("editorPreview");
    playerView_->setAccessibleName("Preview");
    column->addWidget(playerView_, 1);

    auto* row = new QHBoxLayout();
    row->setSpacing(12);
    playButton_ = new PopoverButton(PopoverButton::Look::accent, "Play", PMFont::seg(), palette_, this);
    playButton_->setObjectName("editorPlay");
    connect(playButton_, &QAbstractButton::clicked, this, [this] {
        if (viewModel_) viewModel_->togglePlay();
    });
    row->addWidget(playButton_);
    time_ = makeLabel("0:00", PMFont::mono(), palette_.text, this);
    time_->setObjectName("editorTime");
    row->addWidget(time_);
    row->addStretch(1);
    auto* voiceover = new PopoverButton(PopoverButton::Look::secondary, "Voiceover", PMFont::seg(), palette_, this);
    voiceover->setObjectName("editorVoiceover");
    connect(voiceover, &QAbstractButton::clicked, this, [this] {
        if (viewModel_ && viewModel_->openVoiceover) viewModel_->openVoiceover();
    });
    row->addWidget(voiceover);
    column->addLayout(row);
    connect(viewModel_, &EditorViewModel::changed, this, &EditorWindowContent::refresh);
    refresh();
}

void EditorWindowContent::buildFailed() {
    const auto& failure = *viewModel_->failure();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(contentInset, contentInset, contentInset, contentInset);
    column->setSpacing(8);
    column->addStretch(1);
    auto* title = makeLabel(QString::fromStdString(failure.title), PMFont::bannerTitle(), palette_.text, this);
    title->setObjectName("editorFailedTitle");
    auto* detail = makeLabel(QString::fromStdString(failure.detail), PMFont::bannerText(), palette_.text2, this);
    detail->setWordWrap(true);
    auto* path = makeLabel(QString::fromStdString(failure.originalPath), PMFont::mono(), palette_.text3, this);
    for (QLabel* label : {title, detail, path}) {
        label->setAlignment(Qt::AlignHCenter);
        column->addWidget(label);
    }
    auto* retry = new PopoverButton(PopoverButton::Look::accent, "Try again", PMFont::seg(), palette_, this);
    retry->setObjectName("editorTryAgain");
    connect(retry, &QAbstractButton::clicked, this, [this] {
        if (actions_.retry) actions_.retry();
    });
    column->addSpacing(8);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void EditorWindowContent::refresh() {
    if (!viewModel_) return;
    if (playerView_) playerView_->setPlayer(viewModel_->player());
    const bool playing = viewModel_->isPlaying();
    const QString label = playing ? "Pause" : "Play";
    if (playButton_->text() != label) {
        playButton_->setText(label);
        playButton_->setAccessibleName(label);
        playButton_->updateGeometry();
    }
    // A take being recorded drives the playhead; the button would only be refused.
    playButton_->setEnabled(viewModel_->phase() == EditorViewModel::LoadPhase::ready &&
                            !viewModel_->isRecordingVoiceover());
    time_->setText(QString::fromStdString(timeLabel(viewModel_->currentTime())));
}

void EditorWindowContent::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette_.bg);
}

} // namespace App
