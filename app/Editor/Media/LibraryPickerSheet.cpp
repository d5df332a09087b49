#include "app/Editor/Media/LibraryPickerSheet.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Editor/Media/LibraryPickerCard.h"
#include "app/Library/LibraryButton.h"
#include "app/Library/LibraryPaint.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>
#include <cmath>

namespace App {

namespace {

constexpr int sheetPadding = 18;
constexpr int stackSpacing = 14;
constexpr int minimumColumn = 180;
constexpr int gridSpacing = 14;

QFont sheetTitleFont() { return PMFont::make(15, QFont::DemiBold); }
QFont messageFont() { return PMFont::make(12, QFont::Normal); }
QFont buttonFont() { return PMFont::make(13, QFont::Normal); }

int headerHeight() { return std::max(24, int(std::ceil(QFontMetricsF(sheetTitleFont()).height()))); }

} // namespace

LibraryPickerSheet::LibraryPickerSheet(LibraryPickerActions actions, const PMPalette& palette, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), palette_(palette) {
    setObjectName(QStringLiteral("libraryPickerSheet"));
    setFixedSize(sheetWidth, sheetHeight);

    const PMPalette* pal = &palette_;
    const QString cancelText = QStringLiteral("Cancel");
    cancel_ = new LibraryButton(
        QStringLiteral("cancelButton"), cancelText,
        QSize(int(std::ceil(QFontMetricsF(buttonFont()).horizontalAdvance(cancelText))) + 24, 24),
        [pal, cancelText](QPainter& painter, const QRectF& rect) {
            LibraryPaint::roundedRect(painter, rect.adjusted(0.5, 0.5, -0.5, -0.5), 5, pal->ctrlBg, pal->ctrlBorder);
            painter.setFont(buttonFont());
            painter.setPen(pal->text);
            painter.drawText(rect, Qt::AlignCenter, cancelText);
        },
        this);
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        if (actions_.cancel) actions_.cancel();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (actions_.cancel) actions_.cancel();
    });

    search_ = new QLineEdit(this);
    search_->setObjectName(QStringLiteral("recordingSearchField"));
    search_->setAccessibleName(QStringLiteral("Search recordings"));
    search_->setPlaceholderText(QStringLiteral("Search recordings"));
    search_->setFont(messageFont());
    QPalette colours = search_->palette();
    colours.setColor(QPalette::Base, palette_.ctrlBg);
    colours.setColor(QPalette::Text, palette_.text);
    colours.setColor(QPalette::PlaceholderText, palette_.text3);
    search_->setPalette(colours);
    search_->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 5px; padding: 2px 6px; "
                                          "background: %2; color: %3; }")
                               .arg(palette_.ctrlBorder.name(QColor::HexArgb), palette_.ctrlBg.name(QColor::HexArgb),
                                    palette_.text.name(QColor::HexArgb)));
    connect(search_, &QLineEdit::textChanged, this, [this] { rebuildGrid(); });

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("recordingGrid"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(false);
    // The grid lies on the sheet's own colour, not the toolkit's window colour.
    QPalette surface = scroll_->palette();
    surface.setColor(QPalette::Window, palette_.surface);
    scroll_->setPalette(surface);
    scroll_->viewport()->setPalette(surface);
    scroll_->viewport()->setAutoFillBackground(true);
    grid_ = new QWidget;
    grid_->setPalette(surface);
    grid_->setAutoFillBackground(true);
    scroll_->setWidget(grid_);
    layOutGrid();
    // Typing narrows the grid at once: the field has the keyboard from the start.
    setFocusProxy(search_);
    search_->setFocus();
}

void LibraryPickerSheet::setRecordings(std::vector<LibraryPickerRecording> recordings) {
    recordings_ = std::move(recordings);
    rebuildGrid();
}

void LibraryPickerSheet::setSearch(const QString& text) { search_->setText(text); }

QString LibraryPickerSheet::message() const {
    if (!recordings_ || !cards_.empty()) return {};
    if (recordings_->empty()) return QStringLiteral("No other recordings yet.");
    return QStringLiteral("No recording matches \u201C") + search_->text() + QStringLiteral("\u201D.");
}

void LibraryPickerSheet::rebuildGrid() {
    for (auto* card : cards_) delete card;
    cards_.clear();
    if (recordings_) {
        for (const auto& recording : LibraryPickerRecording::matching(*recordings_, search_->text().toStdString())) {
            auto* card = new LibraryPickerCard(recording, palette_, grid_);
            connect(card, &QAbstractButton::clicked, this, [this, recording] {
                if (actions_.choose) actions_.choose(recording);
            });
            card->show();
            cards_.push_back(card);
        }
    }
    scroll_->setVisible(!cards_.empty());
    layOutGrid();
    update();
}

void LibraryPickerSheet::resizeEvent(QResizeEvent*) { layOutGrid(); }

void LibraryPickerSheet::layOutGrid() {
    const int inner = width() - 2 * sheetPadding;
    const int header = headerHeight();
    cancel_->move(width() - sheetPadding - cancel_->width(), sheetPadding + (header - cancel_->height()) / 2);
    const int searchTop = sheetPadding + header + stackSpacing;
    const int searchHeight = 24;
    search_->setGeometry(sheetPadding, searchTop, inner, searchHeight);
    const int contentTop = searchTop + searchHeight + stackSpacing;
    scroll_->setGeometry(sheetPadding, contentTop, inner, height() - sheetPadding - contentTop);

    // Adaptive columns: as many of at least the minimum width as fit, sharing the width; room for the scroll bar.
    const int gridWidth = inner - scroll_->verticalScrollBar()->sizeHint().width();
    const int columns = std::max(1, (gridWidth + gridSpacing) / (minimumColumn + gridSpacing));
    const double column = double(gridWidth - gridSpacing * (columns - 1)) / columns;
    int y = 2;
    for (size_t start = 0; start < cards_.size(); start += size_t(columns)) {
        int rowHeight = 0;
        for (size_t i = start; i < std::min(cards_.size(), start + size_t(columns)); ++i) {
            rowHeight =
                std::max(rowHeight, LibraryPickerCard::cardHeight(cards_[i]->recording().createdAt.has_value()));
        }
        for (size_t i = start; i < std::min(cards_.size(), start + size_t(columns)); ++i) {
            const int x = int(std::round(double(i - start) * (column + gridSpacing)));
            cards_[i]->setGeometry(x, y, int(std::round(column)), rowHeight);
        }
        y += rowHeight + gridSpacing;
    }
    grid_->resize(gridWidth, cards_.empty() ? 0 : y - gridSpacing + 2);
}

void LibraryPickerSheet::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), palette_.surface);
    painter.setFont(sheetTitleFont());
    painter.setPen(palette_.text);
    painter.drawText(
        QRectF(sheetPadding, sheetPadding, width() - 2 * sheetPadding - cancel_->width() - 8, headerHeight()),
        Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Add from your recordings"));

    const QString text = message();
    if (text.isEmpty()) return;
    const QRect content = scroll_->geometry();
    const double lineHeight = std::ceil(QFontMetricsF(messageFont()).height());
    const double stack = 26 + 6 + lineHeight;
    const double top = content.center().y() - stack / 2;
    PMSymbol::paint(painter, QRectF(content.center().x() - 13, top, 26, 26), "film.stack", palette_.faint);
    painter.setFont(messageFont());
    painter.setPen(palette_.text2);
    painter.drawText(QRectF(content.left(), top + 26 + 6, content.width(), lineHeight), Qt::AlignCenter, text);
}

} // namespace App
