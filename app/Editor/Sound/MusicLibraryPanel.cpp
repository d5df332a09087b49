#include "app/Editor/Sound/MusicLibraryPanel.h"

#include "app/Common/PMFont.h"
#include "app/Editor/Common/EditorTheme.h"
#include "app/Editor/Common/FlowLayout.h"
#include "app/Library/LibraryButton.h"
#include "app/Library/LibraryPaint.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace App {

namespace {

using Look = LibraryButton::Painter;

constexpr double sectionSpacing = 14;
constexpr double previewSide = 28;

QFont musicTitleFont() { return EditorType::panelTitle(); }
QFont musicFieldFont() { return EditorType::field(); }
QFont musicNoticeFont() { return PMFont::make(10.5, QFont::Normal); }
QFont musicProblemFont() { return PMFont::make(11, QFont::Normal); }
QFont chipFont() { return PMFont::make(11, QFont::Medium); }
QFont rowTitleFont() { return PMFont::make(12.5, QFont::Medium); }
QFont subtitleFont() { return PMFont::make(11, QFont::Normal); }
QFont addFont() { return PMFont::make(11, QFont::DemiBold); }
QFont musicRetryFont() { return PMFont::make(13, QFont::Normal); }

const char* const noticeText =
    "These tracks are in the public domain to the best of our knowledge. Before you publish on YouTube or a similar "
    "platform, please use your own judgement about copyright: automated systems sometimes flag public-domain music.";

double musicLineHeight(const QFont& font) { return std::ceil(QFontMetricsF(font).height()); }
double musicTextWidth(const QFont& font, const QString& text) {
    return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
}
double musicWrappedHeight(const QFont& font, const QString& text, double width) {
    return std::ceil(QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height());
}

// A ring with a gap, turning with the clock, as the system's indeterminate spinner.
void paintMusicSpinner(QPainter& painter, const QRectF& box, const QColor& colour) {
    const double side = std::min(box.width(), box.height());
    const QRectF ring(box.center().x() - side / 2 + 1, box.center().y() - side / 2 + 1, side - 2, side - 2);
    const int turn = int((QDateTime::currentMSecsSinceEpoch() / 4) % 360);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, std::max(1.5, side / 8), Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(ring, -turn * 16, 270 * 16);
    painter.restore();
}

void paintMusicCapsule(QPainter& painter, const QRectF& rect, const QColor& fill, const QColor& stroke = QColor()) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double radius = rect.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, radius, radius);
    if (stroke.isValid()) {
        painter.setPen(QPen(stroke, 1));
        painter.setBrush(Qt::NoBrush);
        const QRectF inner = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.drawRoundedRect(inner, inner.height() / 2, inner.height() / 2);
    }
    painter.restore();
}

void paintMusicStop(QPainter& painter, const QRectF& box, double side, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRoundedRect(QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side), 1.5, 1.5);
    painter.restore();
}

// The add button's word and whether an icon stands before it.
QString addWord(const MusicLibraryPanelState::Row& row) {
    if (row.adding) return QStringLiteral("Adding");
    return row.added ? QStringLiteral("Added") : QStringLiteral("Add");
}

QSizeF addSize(const MusicLibraryPanelState::Row& row) {
    const bool icon = row.adding || row.added;
    const double iconSide = 10;
    return {musicTextWidth(addFont(), addWord(row)) + (icon ? iconSide + 4 : 0) + 20, musicLineHeight(addFont()) + 10};
}

QSizeF chipSize(const MusicLibraryPanelState::Chip& chip) {
    return {musicTextWidth(chipFont(), QString::fromStdString(chip.title)) + 18, musicLineHeight(chipFont()) + 8};
}

// A round button: a stop square while the track previews, a spinner while its preview buffers, else a play mark.
void paintMusicPreviewButton(QPainter& painter, const QRectF& rect, const MusicLibraryPanelState::Row& row,
                             const PMPalette& pal) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(row.previewing ? pal.accent : pal.s2);
    painter.drawEllipse(rect);
    if (row.buffering) {
        paintMusicSpinner(painter, rect.adjusted(8, 8, -8, -8), Qt::white);
    } else if (row.previewing) {
        paintMusicStop(painter, rect, 9, Qt::white);
    } else {
        LibraryPaint::drawSymbol(painter, LibraryPaint::Symbol::play, rect.translated(1, 0), 11, pal.text2);
    }
}

void paintMusicAddedTick(QPainter& painter, const QRectF& icon, const QColor& colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath tick;
    tick.moveTo(icon.left() + 1, icon.center().y());
    tick.lineTo(icon.left() + 4, icon.bottom() - 1.5);
    tick.lineTo(icon.right() - 0.5, icon.top() + 1.5);
    painter.drawPath(tick);
    painter.restore();
}

// A capsule with the add button's word, after a spinner while adding or a tick once added.
void paintMusicAddButton(QPainter& painter, const QRectF& rect, const MusicLibraryPanelState::Row& row,
                         const PMPalette& pal) {
    paintMusicCapsule(painter, rect, row.added ? pal.s2 : pal.weak);
    const QColor colour = row.added ? pal.text2 : pal.accentText;
    double x = rect.left() + 10;
    const QRectF icon(x, rect.center().y() - 5, 10, 10);
    if (row.adding) {
        paintMusicSpinner(painter, icon, colour);
        x += 14;
    } else if (row.added) {
        paintMusicAddedTick(painter, icon, colour);
        x += 14;
    }
    painter.setFont(addFont());
    painter.setPen(colour);
    painter.drawText(QRectF(x, rect.top(), rect.right() - x - 10, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     addWord(row));
}

} // namespace

MusicLibraryPanel::MusicLibraryPanel(MusicLibraryPanelState state, MusicLibraryPanelActions actions,
                                     const PMPalette& palette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), palette_(palette) {
    setObjectName(QStringLiteral("musicLibraryPanel"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    spinnerTimer_.setInterval(50);
    connect(&spinnerTimer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    rebuildControls();
}

MusicLibraryPanel::~MusicLibraryPanel() = default;

void MusicLibraryPanel::setState(MusicLibraryPanelState state) {
    const bool rebuild = structureChanged(state);
    state_ = std::move(state);
    if (rebuild) {
        rebuildControls();
    } else {
        layOut(width(), true);
        update();
    }
    if (showsSpinner() && isVisible()) {
        spinnerTimer_.start();
    } else {
        spinnerTimer_.stop();
    }
}

bool MusicLibraryPanel::showsSpinner() const {
    if (state_.load.kind == MusicLibraryModel::Load::Kind::idle ||
        state_.load.kind == MusicLibraryModel::Load::Kind::loading) {
        return true;
    }
    return std::any_of(state_.rows.begin(), state_.rows.end(),
                       [](const auto& row) { return row.buffering || row.adding; });
}

bool MusicLibraryPanel::structureChanged(const MusicLibraryPanelState& next) const {
    if (next.load != state_.load || next.chips != state_.chips || next.problem != state_.problem ||
        next.rows.size() != state_.rows.size() || next.query.empty() != state_.query.empty()) {
        return true;
    }
    for (size_t i = 0; i < next.rows.size(); ++i) {
        const auto& a = next.rows[i];
        const auto& b = state_.rows[i];
        if (a.track.id != b.track.id || a.previewing != b.previewing || a.adding != b.adding || a.added != b.added ||
            a.addEnabled != b.addEnabled) {
            return true;
        }
    }
    return false;
}

void MusicLibraryPanel::rebuildControls() {
    removeControls();
    using Kind = MusicLibraryModel::Load::Kind;
    if (state_.load.kind == Kind::failed) addRetryButton();
    if (state_.load.kind != Kind::loaded) {
        if (search_) search_->hide();
        layOut(width(), true);
        updateGeometry();
        update();
        return;
    }
    showSearchField();
    if (!state_.query.empty()) addClearSearchButton();
    for (const auto& chip : state_.chips) addMoodChip(chip);
    for (size_t i = 0; i < state_.rows.size(); ++i) addTrackButtons(i);
    layOut(width(), true);
    updateGeometry();
    update();
}

void MusicLibraryPanel::removeControls() {
    for (auto* button : chips_) delete button;
    for (auto* button : previews_) delete button;
    for (auto* button : adds_) delete button;
    chips_.clear();
    previews_.clear();
    adds_.clear();
    delete retry_;
    retry_ = nullptr;
    delete clear_;
    clear_ = nullptr;
}

void MusicLibraryPanel::addRetryButton() {
    const PMPalette* pal = &palette_;
    const QString text = QStringLiteral("Try again");
    retry_ = new LibraryButton(
        QStringLiteral("tryAgainButton"), text, QSize(int(musicTextWidth(musicRetryFont(), text)) + 24, 24),
        [pal, text](QPainter& painter, const QRectF& rect) {
            LibraryPaint::roundedRect(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, pal->ctrlBg, pal->ctrlBorder);
            painter.setFont(musicRetryFont());
            painter.setPen(pal->text);
            painter.drawText(rect, Qt::AlignCenter, text);
        },
        this);
    connect(retry_, &QAbstractButton::clicked, this, [this] {
        if (actions_.retry) actions_.retry();
    });
    retry_->show();
}

void MusicLibraryPanel::showSearchField() {
    if (!search_) {
        search_ = new QLineEdit(this);
        search_->setObjectName(QStringLiteral("musicSearchField"));
        search_->setAccessibleName(QStringLiteral("Search title, artist or mood"));
        search_->setPlaceholderText(QStringLiteral("Search title, artist or mood"));
        search_->setFrame(false);
        search_->setFont(musicFieldFont());
        QPalette colours = search_->palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, palette_.text);
        colours.setColor(QPalette::PlaceholderText, palette_.text3);
        search_->setPalette(colours);
        connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
            if (actions_.setQuery) actions_.setQuery(text.toStdString());
        });
    }
    if (search_->text().toStdString() != state_.query) search_->setText(QString::fromStdString(state_.query));
    search_->show();
}

void MusicLibraryPanel::addClearSearchButton() {
    const PMPalette* pal = &palette_;
    clear_ = new LibraryButton(
        QStringLiteral("clearSearchButton"), QStringLiteral("Clear"), QSize(14, 14),
        [pal](QPainter& painter, const QRectF& rect) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(pal->faint);
            painter.drawEllipse(rect.adjusted(1, 1, -1, -1));
            LibraryPaint::drawSymbol(painter, LibraryPaint::Symbol::xmark, rect, 7, pal->s2);
        },
        this);
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        if (actions_.setQuery) actions_.setQuery("");
    });
    clear_->show();
}

void MusicLibraryPanel::addMoodChip(const MusicLibraryPanelState::Chip& chip) {
    const PMPalette* pal = &palette_;
    const QString title = QString::fromStdString(chip.title);
    auto* button = new LibraryButton(
        QStringLiteral("moodChip-%1").arg(chip.mood ? title : QStringLiteral("All")), title, chipSize(chip).toSize(),
        [pal, chip, title](QPainter& painter, const QRectF& rect) {
            QColor outline = pal->accent;
            outline.setAlphaF(0.5);
            paintMusicCapsule(painter, rect, chip.selected ? pal->weak : pal->s2,
                              chip.selected ? outline : pal->border);
            painter.setFont(chipFont());
            painter.setPen(chip.selected ? pal->accentText : pal->text2);
            painter.drawText(rect, Qt::AlignCenter, title);
        },
        this);
    connect(button, &QAbstractButton::clicked, this, [this, chip] {
        if (!actions_.setMood) return;
        // A second click on the selected mood clears the filter, as "All" does.
        actions_.setMood(chip.mood && !chip.selected ? chip.mood : std::nullopt);
    });
    button->show();
    chips_.push_back(button);
}

// The buttons paint the row as it is now (`state_` changes under them without a rebuild while a preview buffers or
// a track is being added), and nothing once the rows have become fewer.
void MusicLibraryPanel::addTrackButtons(size_t i) {
    const MusicLibraryPanel* self = this;
    const PMPalette* pal = &palette_;
    const auto& row = state_.rows[i];
    const QString id = QString::fromStdString(row.track.id);
    auto* preview = new LibraryButton(
        QStringLiteral("previewButton-%1").arg(id),
        row.previewing ? QStringLiteral("Stop the preview") : QStringLiteral("Play a preview"),
        QSize(int(previewSide), int(previewSide)),
        [self, pal, i](QPainter& painter, const QRectF& rect) {
            if (i < self->state_.rows.size()) paintMusicPreviewButton(painter, rect, self->state_.rows[i], *pal);
        },
        this);
    preview->setToolTip(preview->accessibleName());
    preview->setAccessibleDescription(preview->accessibleName());
    const auto track = row.track;
    connect(preview, &QAbstractButton::clicked, this, [this, track] {
        if (actions_.togglePreview) actions_.togglePreview(track);
    });
    preview->show();
    previews_.push_back(preview);

    const QString hint =
        row.added ? QStringLiteral("Add it again after the last song") : QStringLiteral("Add to the music row");
    auto* add = new LibraryButton(
        QStringLiteral("addButton-%1").arg(id), addWord(row), addSize(row).toSize(),
        [self, pal, i](QPainter& painter, const QRectF& rect) {
            if (i < self->state_.rows.size()) paintMusicAddButton(painter, rect, self->state_.rows[i], *pal);
        },
        this);
    add->setToolTip(hint);
    add->setAccessibleDescription(hint);
    add->setEnabled(row.addEnabled);
    connect(add, &QAbstractButton::clicked, this, [this, track] {
        if (actions_.add) actions_.add(track);
    });
    add->show();
    adds_.push_back(add);
}

double MusicLibraryPanel::layOutText(const QString& text, const QFont& font, const QColor& colour, double y,
                                     double width, bool place) {
    const double height = musicWrappedHeight(font, text, width);
    if (place) {
        strokes_.push_back([=](QPainter& painter) {
            painter.setFont(font);
            painter.setPen(colour);
            painter.drawText(QRectF(0, y, width, height), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        });
    }
    return height;
}

double MusicLibraryPanel::layOut(double width, bool place) {
    if (place) strokes_.clear();
    width = std::max(width, 120.0);
    double y = 0;
    y += layOutText(QStringLiteral("Music library"), musicTitleFont(), palette_.text, y, width, place) + sectionSpacing;

    using Kind = MusicLibraryModel::Load::Kind;
    const PMPalette& pal = palette_;
    switch (state_.load.kind) {
    case Kind::idle:
    case Kind::loading: {
        const double line = std::max(16.0, musicLineHeight(musicFieldFont()));
        if (place) {
            strokes_.push_back([=, &pal](QPainter& painter) {
                paintMusicSpinner(painter, QRectF(0, y + (line - 16) / 2, 16, 16), pal.text2);
                painter.setFont(musicFieldFont());
                painter.setPen(pal.text2);
                painter.drawText(QRectF(24, y, width - 24, line), Qt::AlignVCenter | Qt::AlignLeft,
                                 QStringLiteral("Loading the music library\u2026"));
            });
        }
        y += line + sectionSpacing;
        break;
    }
    case Kind::failed:
        y += layOutText(QString::fromStdString(state_.load.message), musicFieldFont(), pal.text2, y, width, place) + 8;
        if (retry_ && place) retry_->move(0, int(y));
        y += (retry_ ? retry_->height() : 24) + sectionSpacing;
        break;
    case Kind::loaded:
        y = layOutLoaded(y, width, place);
        break;
    }
    y += layOutText(QString::fromUtf8(noticeText), musicNoticeFont(), pal.text3, y, width, place);
    return std::ceil(y);
}

double MusicLibraryPanel::layOutLoaded(double y, double width, bool place) {
    const PMPalette& pal = palette_;
    // The search field.
    const double fieldHeight = 6 + musicLineHeight(musicFieldFont()) + 6;
    if (place) {
        strokes_.push_back([=, &pal](QPainter& painter) {
            const QRectF box(0, y, width, fieldHeight);
            LibraryPaint::roundedRect(painter, box.adjusted(0.5, 0.5, -0.5, -0.5), 6, pal.s2, pal.border);
            LibraryPaint::drawSymbol(painter, LibraryPaint::Symbol::magnifyingGlass, QRectF(8, y, 14, fieldHeight), 12,
                                     pal.text3);
        });
        const double fieldLeft = 8 + 14 + 6;
        const double fieldRight = width - 8 - (clear_ ? 14 + 6 : 0);
        if (search_) {
            search_->setGeometry(QRect(int(fieldLeft), int(y + 3), int(fieldRight - fieldLeft), int(fieldHeight - 6)));
        }
        if (clear_) clear_->move(int(width - 8 - 14), int(y + (fieldHeight - 14) / 2));
    }
    y += fieldHeight + sectionSpacing;

    // The mood chips: absent without moods, and so is their gap.
    if (!state_.chips.empty()) {
        std::vector<QSizeF> sizes;
        for (const auto& chip : state_.chips) sizes.push_back(chipSize(chip));
        const FlowLayout flow{6};
        const QSizeF size = flow.sizeThatFits(width, sizes);
        if (place) {
            const auto corners = flow.place(QRectF(0, y, width, size.height()), sizes);
            for (size_t i = 0; i < chips_.size() && i < corners.size(); ++i) {
                chips_[i]->move(corners[i].toPoint());
            }
        }
        y += size.height() + sectionSpacing;
    }

    if (state_.problem) {
        y += layOutText(QString::fromStdString(*state_.problem), musicProblemFont(), pal.accentText, y, width, place) +
             sectionSpacing;
    }

    if (state_.rows.empty()) {
        y += layOutText(QString::fromStdString(state_.noMatchText), musicFieldFont(), pal.text2, y, width, place);
    } else {
        for (size_t i = 0; i < state_.rows.size(); ++i) y = layOutRow(i, y, width, place);
    }
    return y + sectionSpacing;
}

double MusicLibraryPanel::layOutRow(size_t index, double y, double width, bool place) {
    const PMPalette& pal = palette_;
    const auto& row = state_.rows[index];
    const double titleLine = musicLineHeight(rowTitleFont());
    const double subtitleLine = musicLineHeight(subtitleFont());
    const double stackHeight = titleLine + 2 + subtitleLine + (row.previewing ? 2 + 3 : 0);
    const QSizeF add = addSize(row);
    const double inner = std::max({previewSide, stackHeight, add.height()});
    const double rowHeight = inner + 16;
    if (place) {
        const double top = y + 8;
        if (index < previews_.size()) previews_[index]->move(0, int(top + (inner - previewSide) / 2));
        if (index < adds_.size()) adds_[index]->move(int(width - add.width()), int(top + (inner - add.height()) / 2));
        const QString duration = QString::fromStdString(row.duration);
        const double durationWidth = musicTextWidth(subtitleFont(), duration);
        const double durationRight = width - add.width() - 10;
        const double stackLeft = previewSide + 10;
        const double stackWidth = std::max(0.0, durationRight - durationWidth - 10 - 4 - stackLeft);
        const double stackTop = top + (inner - stackHeight) / 2;
        const QString title = QString::fromStdString(row.track.title);
        const QString subtitle = QString::fromStdString(row.subtitle);
        const bool divider = row.divider;
        const MusicLibraryPanel* self = this;
        strokes_.push_back([=, &pal](QPainter& painter) {
            painter.setFont(rowTitleFont());
            painter.setPen(pal.text);
            const QFontMetricsF titleMetrics(rowTitleFont());
            painter.drawText(QRectF(stackLeft, stackTop, stackWidth, titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                             titleMetrics.elidedText(title, Qt::ElideRight, stackWidth));
            painter.setFont(subtitleFont());
            painter.setPen(pal.text3);
            const QFontMetricsF subtitleMetrics(subtitleFont());
            painter.drawText(QRectF(stackLeft, stackTop + titleLine + 2, stackWidth, subtitleLine),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             subtitleMetrics.elidedText(subtitle, Qt::ElideRight, stackWidth));
            if (index < self->state_.rows.size() && self->state_.rows[index].previewing) {
                const QRectF bar(stackLeft, stackTop + titleLine + 2 + subtitleLine + 2, stackWidth, 3);
                paintMusicCapsule(painter, bar, pal.s2);
                const double progress = std::clamp(self->state_.rows[index].progress, 0.0, 1.0);
                if (progress > 0)
                    paintMusicCapsule(painter, QRectF(bar.topLeft(), QSizeF(bar.width() * progress, 3)), pal.accent);
            }
            painter.setFont(subtitleFont());
            painter.setPen(pal.text3);
            painter.drawText(QRectF(durationRight - durationWidth, top, durationWidth, inner),
                             Qt::AlignRight | Qt::AlignVCenter, duration);
            if (divider) painter.fillRect(QRectF(0, y + rowHeight, width, 1), pal.hair);
        });
    }
    return y + rowHeight + (row.divider ? 1 : 0);
}

int MusicLibraryPanel::heightForWidth(int width) const {
    return int(const_cast<MusicLibraryPanel*>(this)->layOut(width, false));
}

QSize MusicLibraryPanel::sizeHint() const { return {408, heightForWidth(408)}; }

void MusicLibraryPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const Stroke& stroke : strokes_) stroke(painter);
}

void MusicLibraryPanel::resizeEvent(QResizeEvent*) { layOut(width(), true); }

void MusicLibraryPanel::showEvent(QShowEvent*) {
    if (showsSpinner()) spinnerTimer_.start();
    if (actions_.appeared) actions_.appeared();
}

void MusicLibraryPanel::hideEvent(QHideEvent*) {
    spinnerTimer_.stop();
    if (actions_.disappeared) actions_.disappeared();
}

} // namespace App
