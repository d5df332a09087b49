#include "app/Library/ProjectLibraryRowView.h"

#include "app/Common/PMFont.h"
#include "app/Library/LibraryBadgeView.h"
#include "app/Library/LibraryButton.h"
#include "app/Library/LibraryPaint.h"
#include "app/Library/LibraryThumbnail.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace App {

namespace {

constexpr int rowEdgePadding = 24;
constexpr int rowThumbnailWidth = 176;
constexpr int rowThumbnailHeight = 108;
constexpr int rowBlockGap = 16;
constexpr int rowTextsX = rowThumbnailWidth + rowBlockGap; // within the block
constexpr int rowIconSide = 28;

const QFont& rowTitleFont() {
    static const QFont font = PMFont::make(16, QFont::DemiBold);
    return font;
}

const QFont& rowMetaFont() {
    static const QFont font = PMFont::make(13, QFont::Normal, true);
    return font;
}

const QFont& rowCopyLinkFont() {
    static const QFont font = PMFont::make(13, QFont::Medium);
    return font;
}

QString rowCopyLinkText() { return QStringLiteral("Copy link"); }

QSize rowCopyLinkSize() {
    double text = QFontMetricsF(rowCopyLinkFont()).horizontalAdvance(rowCopyLinkText());
    return QSize(int(std::ceil(10 + 14 + 6 + text + 10)), 28);
}

double rowTitleLineHeight() { return QFontMetricsF(rowTitleFont()).height(); }
double rowMetaLineHeight() { return QFontMetricsF(rowMetaFont()).height(); }

// What a sighted person reads of the row besides its title, for a screen reader to say after it: the length on the
// thumbnail, the meta line and the badge, in that order.
QString rowDescription(const ProjectLibraryRow& row) {
    QStringList parts;
    if (row.durationText) parts << QString::fromStdString(*row.durationText);
    if (!row.metaLine.empty()) parts << QString::fromStdString(row.metaLine);
    if (QString badge = LibraryBadgeView::text(row.badge); !badge.isEmpty()) parts << badge;
    return parts.join(QStringLiteral(" \u00B7 "));
}

} // namespace

ProjectLibraryRowView::ProjectLibraryRowView(ProjectLibraryRow row, ColorScheme scheme, ProjectLibraryActions actions,
                                             bool isLive, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), scheme_(scheme), actions_(std::move(actions)), isLive_(isLive) {
    setObjectName(QStringLiteral("projectRow"));
    setFixedHeight(rowHeight);
    block_ = new LibraryButton(
        QStringLiteral("projectOpen"), QString(), QSize(rowThumbnailWidth, rowThumbnailHeight),
        [this](QPainter& painter, const QRectF&) {
            const PMPalette& colours = palette();
            double top = (rowThumbnailHeight - rowTitleLineHeight() - 4 - rowMetaLineHeight()) / 2;
            double width = block_->width() - rowTextsX;
            painter.setFont(rowTitleFont());
            painter.setPen(colours.text);
            QString title = QString::fromStdString(row_.title);
            if (!isEditing_ || !isLive_) {
                QString shown = QFontMetricsF(rowTitleFont()).elidedText(title, Qt::ElideRight, width);
                painter.drawText(QRectF(rowTextsX, top, width, rowTitleLineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                                 shown);
            }
            painter.setFont(rowMetaFont());
            painter.setPen(colours.text3);
            QString meta =
                QFontMetricsF(rowMetaFont()).elidedText(QString::fromStdString(row_.metaLine), Qt::ElideRight, width);
            painter.drawText(QRectF(rowTextsX, top + rowTitleLineHeight() + 4, width, rowMetaLineHeight()),
                             Qt::AlignLeft | Qt::AlignVCenter, meta);
        },
        this);
    // The ring goes around the block, outside it, where the row's padding leaves room: the row draws it.
    block_->setDrawsFocus(false);
    block_->installEventFilter(this);
    connect(block_, &QAbstractButton::clicked, this, [this] {
        if (!isEditing_) actions_.open(row_.id);
    });
    thumbnail_ = new LibraryThumbnail(row_.durationText, row_.interruptedAccent, scheme_, !isLive_, block_);
    thumbnail_->move(0, 0);

    const ProjectLibraryRowView* self = this;
    trash_ = new LibraryButton(
        QStringLiteral("deleteButton"), QStringLiteral("Delete"), QSize(rowIconSide, rowIconSide),
        [self](QPainter& painter, const QRectF& rect) {
            LibraryPaint::drawSymbol(painter, LibraryPaint::Symbol::trash, rect, 14, self->palette().faint);
        },
        this);
    connect(trash_, &QAbstractButton::clicked, this, [this] { actions_.deleteProject(row_.id); });
    showTitle();
    rebuildBadge();
    rebuildCopyLink();
    showFocusColors();
    relayout();
}

ProjectLibraryRowView::~ProjectLibraryRowView() {
    block_->removeEventFilter(this);
    if (titleField_) titleField_->removeEventFilter(this);
}

// A new title, meta line or thumbnail changes the widgets that show them; the badge and the link button are made
// anew only when they come, go or change kind, so the focus on the one that stays and a press on it survive.
void ProjectLibraryRowView::setRow(ProjectLibraryRow row, ColorScheme scheme) {
    bool schemeChange = scheme != scheme_;
    bool badgeChange = schemeChange || row.badge != row_.badge;
    bool linkChange = schemeChange || row.hasLiveLink != row_.hasLiveLink;
    row_ = std::move(row);
    scheme_ = scheme;
    thumbnail_->setContent(row_.durationText, row_.interruptedAccent, scheme_);
    showTitle();
    if (badgeChange) rebuildBadge();
    if (linkChange) rebuildCopyLink();
    if (schemeChange) showFocusColors();
    relayout();
    update();
    block_->update();
}

void ProjectLibraryRowView::showTitle() {
    QString title = QString::fromStdString(row_.title);
    block_->setAccessibleName(title);
    setAccessibleName(title);
    // Every row has one: a screen reader going through the list tells them apart by the project they delete.
    trash_->setAccessibleName(QStringLiteral("Delete ") + title);
    block_->setAccessibleDescription(rowDescription(row_));
}

void ProjectLibraryRowView::showFocusColors() {
    trash_->setFocusColor(palette().accent);
    if (copyLink_) copyLink_->setFocusColor(palette().accent);
    update();
}

QAbstractButton* ProjectLibraryRowView::openButton() const { return block_; }

std::vector<QWidget*> ProjectLibraryRowView::tabControls() const {
    std::vector<QWidget*> controls{block_};
    if (titleField_ && titleField_->isVisibleTo(this)) controls.push_back(titleField_);
    if (copyLink_) controls.push_back(copyLink_);
    controls.push_back(trash_);
    return controls;
}

void ProjectLibraryRowView::rebuildBadge() {
    delete badge_;
    badge_ = LibraryBadgeView::make(row_.badge, palette(), this);
    if (badge_) badge_->show();
}

void ProjectLibraryRowView::rebuildCopyLink() {
    delete copyLink_;
    copyLink_ = nullptr;
    if (row_.hasLiveLink) {
        const ProjectLibraryRowView* self = this;
        copyLink_ = new LibraryButton(
            QStringLiteral("copyLinkButton"), rowCopyLinkText(), rowCopyLinkSize(),
            [self](QPainter& painter, const QRectF& rect) {
                const PMPalette& colours = self->palette();
                LibraryPaint::roundedRect(painter, rect, 7, colours.ctrlBg, colours.ctrlBorder);
                LibraryPaint::drawSymbol(painter, LibraryPaint::Symbol::link, QRectF(10, 0, 14, rect.height()), 13,
                                         colours.text2);
                painter.setFont(rowCopyLinkFont());
                painter.setPen(colours.text2);
                painter.drawText(rect.adjusted(30, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, rowCopyLinkText());
            },
            this);
        connect(copyLink_, &QAbstractButton::clicked, this, [this] { actions_.copyLink(row_.id); });
        copyLink_->setFocusColor(palette().accent);
        copyLink_->show();
    }
}

void ProjectLibraryRowView::relayout() {
    int right = width() - rowEdgePadding;
    int middle = rowHeight / 2;
    right -= rowIconSide;
    trash_->move(right, middle - rowIconSide / 2);
    if (copyLink_) {
        right -= 4 + copyLink_->width();
        copyLink_->move(right, middle - copyLink_->height() / 2);
    }
    if (badge_) {
        right -= 16 + badge_->width();
        badge_->move(right, middle - badge_->height() / 2);
    }
    // The block reaches to the end of the longer text, never into the spacer's 16 before the trailing items.
    double available = std::max(0, right - 16 - rowEdgePadding - rowTextsX);
    double text = std::max(QFontMetricsF(rowTitleFont()).horizontalAdvance(QString::fromStdString(row_.title)),
                           QFontMetricsF(rowMetaFont()).horizontalAdvance(QString::fromStdString(row_.metaLine)));
    int blockWidth = rowTextsX + int(std::ceil(std::min(text, available)));
    block_->setFixedSize(blockWidth, rowThumbnailHeight);
    block_->move(rowEdgePadding, (rowHeight - rowThumbnailHeight) / 2);
    if (titleField_) {
        double top = (rowThumbnailHeight - rowTitleLineHeight() - 4 - rowMetaLineHeight()) / 2;
        titleField_->setGeometry(rowEdgePadding + rowTextsX, block_->y() + int(top) - 2, int(available),
                                 int(rowTitleLineHeight()) + 4);
    }
}

void ProjectLibraryRowView::resizeEvent(QResizeEvent*) { relayout(); }

void ProjectLibraryRowView::paintEvent(QPaintEvent*) {
    if (!block_->hasFocus()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().accent, 2));
    painter.setBrush(Qt::NoBrush);
    // 4 outside the block, inside the row's 16 of padding; the thumbnail's corners are 10, the ring's follow them.
    painter.drawRoundedRect(QRectF(block_->geometry()).adjusted(-4, -4, 4, 4), 14, 14);
}

void ProjectLibraryRowView::keyPressEvent(QKeyEvent* event) {
    const bool plainDelete = event->key() == Qt::Key_Delete && !(event->modifiers() & ~Qt::KeypadModifier);
    if (!plainDelete) return QWidget::keyPressEvent(event);
    if (!event->isAutoRepeat()) actions_.deleteProject(row_.id);
    event->accept();
}

QMenu* ProjectLibraryRowView::makeContextMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("projectMenu"));
    auto add = [menu](const QString& text, const char* name, auto handler) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        QObject::connect(action, &QAction::triggered, menu, handler);
        return action;
    };
    add(QStringLiteral("Open"), "menuOpen", [this] { actions_.open(row_.id); });
    if (row_.hasLiveLink) add(QStringLiteral("Copy Link"), "menuCopyLink", [this] { actions_.copyLink(row_.id); });
    add(QStringLiteral("Rename"), "menuRename", [this] { beginRename(); });
    add(QStringLiteral("Export as Pallimor Project\u2026"), "menuExport", [this] { actions_.exportProject(row_.id); });
    menu->addSeparator();
    add(QStringLiteral("Delete\u2026"), "menuDelete", [this] { actions_.deleteProject(row_.id); });
    return menu;
}

void ProjectLibraryRowView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ProjectLibraryRowView::beginRename() {
    isEditing_ = true;
    block_->update();
    if (!isLive_) return;
    if (!titleField_) {
        titleField_ = new QLineEdit(this);
        titleField_->setObjectName(QStringLiteral("titleField"));
        titleField_->setAccessibleName(QStringLiteral("Title"));
        titleField_->setFrame(false);
        titleField_->setFont(rowTitleFont());
        titleField_->installEventFilter(this);
        connect(titleField_, &QLineEdit::returnPressed, this, [this] { commitRename(); });
    }
    QPalette colours = titleField_->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, palette().text);
    titleField_->setPalette(colours);
    titleField_->setText(QString::fromStdString(row_.title));
    relayout();
    titleField_->show();
    titleField_->setFocus(Qt::OtherFocusReason);
}

void ProjectLibraryRowView::commitRename() {
    if (!isEditing_) return;
    isEditing_ = false;
    std::string draft = titleField_ ? titleField_->text().toStdString() : row_.title;
    hideTitleField();
    actions_.rename(row_.id, draft);
}

void ProjectLibraryRowView::cancelRename() {
    isEditing_ = false;
    hideTitleField();
}

void ProjectLibraryRowView::hideTitleField() {
    // The keyboard goes back to the row's open control: a field hidden with the focus would hand it to whatever
    // follows it in the window.
    if (titleField_ && titleField_->hasFocus()) block_->setFocus(Qt::OtherFocusReason);
    if (titleField_) titleField_->hide();
    block_->update();
}

bool ProjectLibraryRowView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == block_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) update();
    if (watched == titleField_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            cancelRename();
            return true;
        }
        if (event->type() == QEvent::FocusOut) commitRename();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace App
