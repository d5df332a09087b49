#include "app/Library/InterruptedToastView.h"

#include "app/Common/PMFont.h"
#include "app/Library/LibraryButton.h"
#include "app/Library/LibraryPaint.h"

#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QPainter>

#include <cmath>

namespace App {

namespace {

constexpr int toastPadding = 16;
constexpr int toastTileSide = 40;
constexpr int toastGap = 12;
constexpr int toastCloseSide = 16;
constexpr int toastButtonHeight = 34;

const QFont& toastTitleFont() {
    static const QFont font = PMFont::make(15, QFont::DemiBold);
    return font;
}

const QFont& toastBodyFont() {
    static const QFont font = PMFont::make(13);
    return font;
}

double toastWrappedHeight(const QFont& font, const QString& text, double width) {
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, text).height();
}

QSize toastButtonSize(const QString& text, const QFont& font) {
    return QSize(int(std::ceil(QFontMetricsF(font).horizontalAdvance(text))) + 32, toastButtonHeight);
}

} // namespace

struct InterruptedToastView::Layout {
    QRectF tile;
    QRectF title;
    QRectF body;
    QPoint close;
    QPoint buttons;
    int height = 0;
};

InterruptedToastView::InterruptedToastView(ProjectLibraryToast toast, const PMPalette& palette,
                                           ProjectLibraryActions actions, QWidget* parent)
    : QWidget(parent), toast_(std::move(toast)), palette_(palette), actions_(std::move(actions)) {
    setObjectName(QStringLiteral("interruptedToast"));
    setAccessibleName(QString::fromStdString(toast_.title));
    const PMPalette* colours = &palette_;
    close_ = new LibraryButton(
        QStringLiteral("toastClose"), QStringLiteral("Close"), QSize(toastCloseSide, toastCloseSide),
        [colours](QPainter& painter, const QRectF& rect) {
            LibraryPaint::drawSymbol(painter, LibraryPaint::Symbol::xmark, rect, 11, colours->faint);
        },
        this);
    connect(close_, &QAbstractButton::clicked, this, [this] { actions_.dismissToast(); });

    QFont openFont = PMFont::make(13, QFont::DemiBold);
    QString openText = QStringLiteral("Open recording");
    openRecording_ = new LibraryButton(
        QStringLiteral("toastOpenRecording"), openText, toastButtonSize(openText, openFont),
        [colours, openFont, openText](QPainter& painter, const QRectF& rect) {
            LibraryPaint::roundedRect(painter, rect, 8, colours->accent);
            painter.setFont(openFont);
            painter.setPen(colours->onAccent);
            painter.drawText(rect, Qt::AlignCenter, openText);
        },
        this);
    openRecording_->setCursor(Qt::ArrowCursor);
    connect(openRecording_, &QAbstractButton::clicked, this, [this] { actions_.openToastProject(toast_.projectID); });

    if (toast_.showManageStorage) {
        QFont manageFont = PMFont::make(13, QFont::Medium);
        QString manageText = QStringLiteral("Manage Storage\u2026");
        manageStorage_ = new LibraryButton(
            QStringLiteral("toastManageStorage"), manageText, toastButtonSize(manageText, manageFont),
            [colours, manageFont, manageText](QPainter& painter, const QRectF& rect) {
                LibraryPaint::roundedRect(painter, rect, 8, colours->ctrlBg, colours->ctrlBorder);
                painter.setFont(manageFont);
                painter.setPen(colours->text);
                painter.drawText(rect, Qt::AlignCenter, manageText);
            },
            this);
        manageStorage_->setCursor(Qt::ArrowCursor);
        connect(manageStorage_, &QAbstractButton::clicked, this, [this] { actions_.manageStorage(); });
    }
    close_->setCursor(Qt::ArrowCursor);

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(30);
    shadow->setOffset(0, 16);
    shadow->setColor(QColor(0, 0, 0, int(0.22 * 255)));
    setGraphicsEffect(shadow);
}

InterruptedToastView::Layout InterruptedToastView::layoutFor(int width) const {
    Layout layout;
    double column = std::min(width, maximumWidth) - 2 * toastPadding - toastTileSide - toastGap;
    double titleWidth = column - 8 - toastCloseSide;
    double titleHeight = toastWrappedHeight(toastTitleFont(), QString::fromStdString(toast_.title), titleWidth);
    double bodyHeight = toastWrappedHeight(toastBodyFont(), QString::fromStdString(toast_.body), column);
    double x = toastPadding + toastTileSide + toastGap;
    layout.tile = QRectF(toastPadding, toastPadding, toastTileSide, toastTileSide);
    layout.title = QRectF(x, toastPadding, titleWidth, titleHeight);
    layout.close = QPoint(int(x + column - toastCloseSide), toastPadding + 2);
    layout.body = QRectF(x, toastPadding + titleHeight + 8, column, bodyHeight);
    layout.buttons = QPoint(int(x), int(layout.body.bottom() + 8 + 4));
    double content = std::max<double>(toastTileSide, layout.buttons.y() + toastButtonHeight - toastPadding);
    layout.height = int(std::ceil(content + 2 * toastPadding));
    return layout;
}

int InterruptedToastView::heightForWidth(int width) const { return layoutFor(width).height; }

void InterruptedToastView::resizeEvent(QResizeEvent*) {
    Layout layout = layoutFor(width());
    close_->move(layout.close);
    openRecording_->move(layout.buttons);
    if (manageStorage_) manageStorage_->move(layout.buttons + QPoint(openRecording_->width() + 8, 0));
}

void InterruptedToastView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    LibraryPaint::roundedRect(painter, QRectF(rect()), 14, palette_.surface, palette_.border);
    Layout layout = layoutFor(width());
    LibraryPaint::roundedRect(painter, layout.tile, 10, palette_.warnWeak);
    LibraryPaint::drawSymbol(painter, LibraryPaint::Symbol::warningTriangle, layout.tile, 16, palette_.warnFill);
    painter.setFont(toastTitleFont());
    painter.setPen(palette_.text);
    painter.drawText(layout.title, Qt::TextWordWrap, QString::fromStdString(toast_.title));
    painter.setFont(toastBodyFont());
    painter.setPen(palette_.text2);
    painter.drawText(layout.body, Qt::TextWordWrap, QString::fromStdString(toast_.body));
}

} // namespace App
