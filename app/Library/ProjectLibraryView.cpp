#include "app/Library/ProjectLibraryView.h"

#include "app/Common/ButtonKeys.h"
#include "app/Common/MenuPlacement.h"
#include "app/Common/PMFont.h"
#include "app/Common/ReaderStatus.h"
#include "app/Common/StatusIcon.h"
#include "app/Library/InterruptedToastView.h"
#include "app/Library/LibraryButton.h"
#include "app/Library/LibraryPaint.h"
#include "app/Library/ProjectLibraryList.h"
#include "app/Library/ProjectLibraryListReading.h"

#include <QActionGroup>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace App {

namespace {

using LibraryPaint::Symbol;

constexpr int libraryTitleBarHeight = 56;
constexpr int libraryHeaderHeight = 48;
constexpr int libraryNoticeHeight = 32;
constexpr QSize librarySearchSize(240, 32);

struct LibraryAccentLook {
    QString text;
    int height;
    double fontSize;
    int horizontalPadding;
    double radius;
};

const LibraryAccentLook newRecordingLook{QStringLiteral("New Recording"), 34, 13, 16, 9};
const LibraryAccentLook startRecordingLook{QStringLiteral("Start recording"), 44, 14, 20, 10};

const QString emptyTitle = QStringLiteral("No projects yet");
const QString emptyBody = QStringLiteral(
    "Every recording you make lands here \u2014 ready to reopen, re-edit, or re-share. Nothing is ever lost.");

// What stands in place of the list when the search leaves no project.
QString noMatchesText(const std::string& searchText) {
    return QStringLiteral("No projects match \u201C%1\u201D").arg(QString::fromStdString(searchText).trimmed());
}

// The state's rows, kept with their state.
std::shared_ptr<const std::vector<ProjectLibraryRow>>
rowsOf(const std::shared_ptr<const ProjectLibraryViewState>& state) {
    return {state, &state->rows};
}

double libraryTextWidth(const QFont& font, const QString& text) { return QFontMetricsF(font).horizontalAdvance(text); }

AnchoredButton* libraryAccentButton(const LibraryAccentLook& look, const char* name, const PMPalette& colours,
                                    QWidget* parent) {
    QFont font = PMFont::make(look.fontSize, QFont::DemiBold);
    double symbol = look.fontSize * 1.05;
    int width = int(std::ceil(2 * look.horizontalPadding + symbol + 8 + libraryTextWidth(font, look.text)));
    const PMPalette* palette = &colours;
    return new AnchoredButton(
        QString::fromLatin1(name), look.text, QSize(width, look.height),
        [palette, look, font, symbol](QPainter& painter, const QRectF& rect) {
            LibraryPaint::roundedRect(painter, rect, look.radius, palette->accent);
            QRectF mark(look.horizontalPadding, 0, symbol, rect.height());
            LibraryPaint::drawSymbol(painter, Symbol::recordCircle, mark, look.fontSize, palette->onAccent);
            painter.setFont(font);
            painter.setPen(palette->onAccent);
            painter.drawText(QRectF(mark.right() + 8, 0, rect.width(), rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                             look.text);
        },
        parent);
}

const QFont& librarySortFont() {
    static const QFont font = PMFont::make(13);
    return font;
}

QSize sortLabelSize(const QString& label) {
    return QSize(int(std::ceil(libraryTextWidth(librarySortFont(), label) + 4 + 10.5)), 24);
}

void paintSortLabel(QPainter& painter, const QRectF& rect, const QString& label, const PMPalette& colours) {
    painter.setFont(librarySortFont());
    painter.setPen(colours.text2);
    painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, label);
    QRectF chevron(rect.right() - 10.5, rect.top(), 10.5, rect.height());
    LibraryPaint::drawSymbol(painter, Symbol::chevronDown, chevron, 10, colours.faint);
}

// The header a sighted person reads above the list, as the list's name for a screen reader: "All projects, 10
// projects", or with a search "All projects, 2 of 10 projects".
QString libraryListName(const ProjectLibraryViewState& state) {
    const auto listed = qsizetype(state.rows.size());
    const QString projects = state.totalCount == 1 ? QStringLiteral("project") : QStringLiteral("projects");
    if (listed == state.totalCount) return QStringLiteral("All projects, %1 %2").arg(listed).arg(projects);
    return QStringLiteral("All projects, %1 of %2 %3").arg(listed).arg(state.totalCount).arg(projects);
}

} // namespace

ProjectLibraryView::ProjectLibraryView(ProjectLibraryViewState state, ProjectLibraryActions actions, bool isLive,
                                       ColorScheme scheme, QWidget* parent)
    : QWidget(parent), state_(std::make_shared<const ProjectLibraryViewState>(std::move(state))),
      actions_(std::move(actions)), isLive_(isLive), scheme_(scheme) {
    setObjectName(QStringLiteral("projectLibraryView"));
    ButtonKeys::pressOnReturn(*this);
    setMinimumSize(720, 480);
    build();
}

void ProjectLibraryView::build() {
    for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete child;
    searchEdit_ = nullptr;
    toast_ = nullptr;
    startRecording_ = nullptr;
    buildTitleBar();
    buildHeader();
    ProjectLibraryListReading::install(); // before the list: Qt keeps the first reading it makes of a widget
    list_ = new ProjectLibraryList(scheme_, actions_, isLive_, this);
    list_->setAccessibleName(libraryListName(*state_));
    list_->setRows(rowsOf(state_));
    buildEmptyState();
    buildNoMatches();
    updateToast();
    relayout();
    update();
}

void ProjectLibraryView::buildTitleBar() {
    newRecording_ = libraryAccentButton(newRecordingLook, "newRecordingButton", palette(), this);
    newRecording_->setAction([this](const QRectF& frame) { actions_.newRecording(frame); });
    if (!isLive_) return;
    searchEdit_ = new QLineEdit(this);
    searchEdit_->setObjectName(QStringLiteral("searchField"));
    searchEdit_->setAccessibleName(QStringLiteral("Search"));
    searchEdit_->setPlaceholderText(QStringLiteral("Search"));
    searchEdit_->setFrame(false);
    searchEdit_->setFont(PMFont::make(13));
    QPalette colours = searchEdit_->palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, palette().text);
    colours.setColor(QPalette::PlaceholderText, palette().text3);
    searchEdit_->setPalette(colours);
    searchEdit_->setText(QString::fromStdString(state_->searchText));
    connect(searchEdit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { actions_.setSearch(text.toStdString()); });
    connect(searchEdit_, &QLineEdit::returnPressed, this, [this] {
        if (state_->rows.size() == 1)
            actions_.open(state_->rows.front().id);
        else if (!state_->rows.empty())
            list_->focusRow(0);
    });
}

void ProjectLibraryView::buildHeader() {
    sort_ = nullptr;
    if (!isLive_) return;
    const PMPalette* colours = &palette();
    const ProjectLibraryView* self = this;
    sort_ = new LibraryButton(
        QStringLiteral("sortButton"), QString::fromStdString(state_->sortLabel),
        sortLabelSize(QString::fromStdString(state_->sortLabel)),
        [self, colours](QPainter& painter, const QRectF& rect) {
            paintSortLabel(painter, rect, QString::fromStdString(self->state_->sortLabel), *colours);
        },
        this);
    connect(sort_, &QAbstractButton::clicked, this, [this] {
        // Shown, not run: the view may be rebuilt or closed while the menu is open, and the menu goes with it.
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("sortMenu"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // One exclusive group, the order shown checked: a reader hears which one the list is in.
        auto* orders = new QActionGroup(menu);
        for (LibrarySort sort : allLibrarySorts) {
            QAction* item = menu->addAction(QString::fromStdString(librarySortLabel(sort)));
            item->setCheckable(true);
            item->setChecked(sort == state_->sort);
            orders->addAction(item);
            connect(item, &QAction::triggered, this, [this, sort] { actions_.setSort(sort); });
        }
        MenuPlacement::openNextTo(*menu, *sort_);
    });
}

void ProjectLibraryView::buildNoMatches() {
    noMatches_ = new QLabel(this);
    noMatches_->setObjectName(QStringLiteral("noMatches"));
    noMatches_->setFont(PMFont::make(14));
    noMatches_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    noMatches_->setWordWrap(true);
    noMatches_->setTextFormat(Qt::PlainText);
    QPalette colours = noMatches_->palette();
    colours.setColor(QPalette::WindowText, palette().text2);
    noMatches_->setPalette(colours);
}

void ProjectLibraryView::buildEmptyState() {
    startRecording_ = libraryAccentButton(startRecordingLook, "startRecordingButton", palette(), this);
    startRecording_->setAction([this](const QRectF& frame) { actions_.newRecording(frame); });
}

void ProjectLibraryView::updateToast() {
    if (toast_ && state_->toast && toast_->toast() == *state_->toast) return;
    delete toast_;
    toast_ = nullptr;
    if (!state_->toast) return;
    toast_ = new InterruptedToastView(*state_->toast, palette(), actions_, this);
    toast_->show();
    toast_->raise();
}

void ProjectLibraryView::setState(ProjectLibraryViewState state) {
    setState(std::make_shared<const ProjectLibraryViewState>(std::move(state)));
}

void ProjectLibraryView::setState(std::shared_ptr<const ProjectLibraryViewState> state) {
    state_ = std::move(state);
    if (searchEdit_ && searchEdit_->text().toStdString() != state_->searchText)
        searchEdit_->setText(QString::fromStdString(state_->searchText));
    if (sort_) {
        sort_->setAccessibleName(QString::fromStdString(state_->sortLabel));
        sort_->setFixedSize(sortLabelSize(QString::fromStdString(state_->sortLabel)));
    }
    if (QString name = libraryListName(*state_); name != list_->accessibleName()) list_->setAccessibleName(name);
    list_->setRows(rowsOf(state_));
    updateToast();
    relayout();
    update();
}

void ProjectLibraryView::setScheme(ColorScheme scheme) {
    if (scheme == scheme_) return;
    scheme_ = scheme;
    build();
}

void ProjectLibraryView::setNotice(std::optional<QString> notice) {
    notice_ = std::move(notice);
    relayout();
    update();
}

void ProjectLibraryView::resizeEvent(QResizeEvent*) { relayout(); }

bool ProjectLibraryView::focusNextPrevChild(bool next) {
    QWidget* focus = window()->focusWidget();
    if (!focus || !isAncestorOf(focus)) return QWidget::focusNextPrevChild(next);
    // From inside the list (past its last or first row) the way on starts at the list's own place.
    QWidget* from = list_->isAncestorOf(focus) ? list_ : focus;
    auto step = [next](const QWidget* at) { return next ? at->nextInFocusChain() : at->previousInFocusChain(); };
    for (QWidget* stop = step(from); stop != from; stop = step(stop)) {
        const bool insideList = stop != list_ && list_->isAncestorOf(stop);
        if (insideList || stop == this || !isAncestorOf(stop)) continue;
        if (!(stop->focusPolicy() & Qt::TabFocus) || !stop->isEnabled() || !stop->isVisibleTo(this)) continue;
        stop->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void ProjectLibraryView::relayout() {
    int w = width();
    newRecording_->move(w - 20 - newRecording_->width(), (libraryTitleBarHeight - newRecording_->height()) / 2);
    QRect search(newRecording_->x() - 12 - librarySearchSize.width(),
                 (libraryTitleBarHeight - librarySearchSize.height()) / 2, librarySearchSize.width(),
                 librarySearchSize.height());
    if (searchEdit_) searchEdit_->setGeometry(search.adjusted(12 + 13 + 8, 0, -12, 0));
    if (sort_)
        sort_->move(w - 24 - sort_->width(), libraryTitleBarHeight + (libraryHeaderHeight - sort_->height()) / 2);

    int contentTop = libraryTitleBarHeight + libraryHeaderHeight + 1 + (notice_ ? libraryNoticeHeight : 0);
    QRect content(0, contentTop, w, height() - contentTop);
    list_->setGeometry(content);
    list_->setVisible(!state_->isEmpty);
    startRecording_->setVisible(state_->isEmpty);
    const bool noMatches = !state_->isEmpty && state_->rows.empty();
    if (noMatches) {
        // Named before it shows: a screen reader speaks the line as it appears.
        noMatches_->setText(noMatchesText(state_->searchText));
        ReaderStatus::say(*noMatches_, noMatches_->text());
        const int labelWidth = std::min(380, w - 48);
        noMatches_->setGeometry((w - labelWidth) / 2, content.top() + 64, labelWidth,
                                noMatches_->heightForWidth(labelWidth));
    }
    noMatches_->setVisible(noMatches);
    if (state_->isEmpty) {
        double body = QFontMetricsF(PMFont::make(14))
                          .boundingRect(QRectF(0, 0, 380, 1e6), Qt::TextWordWrap | Qt::AlignHCenter, emptyBody)
                          .height();
        double title = QFontMetricsF(PMFont::make(22, QFont::Bold)).height();
        double group = 96 + 20 + title + 12 + body + 20 + startRecordingLook.height;
        int top = content.top() + int((content.height() - group) / 2);
        startRecording_->move((w - startRecording_->width()) / 2, top + int(group) - startRecordingLook.height);
    }
    if (toast_) {
        int toastWidth = std::min(InterruptedToastView::maximumWidth, w - 40);
        int toastHeight = toast_->heightForWidth(toastWidth);
        toast_->setGeometry((w - toastWidth) / 2, height() - 20 - toastHeight, toastWidth, toastHeight);
        toast_->raise();
    }
}

void ProjectLibraryView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), palette().bg);
    paintTitleBar(painter);
    paintHeader(painter);
    if (state_->isEmpty) paintEmptyState(painter);
}

void ProjectLibraryView::paintTitleBar(QPainter& painter) {
    const PMPalette& colours = palette();
    QColor bar = colours.surface;
    bar.setAlphaF(scheme_ == ColorScheme::dark ? 0.5 : 0.7);
    painter.fillRect(QRectF(0, 0, width(), libraryTitleBarHeight), bar);
    double x = 20;
    double middle = libraryTitleBarHeight / 2.0;
    if (!isLive_) {
        painter.setPen(Qt::NoPen);
        for (QColor light : {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)}) {
            painter.setBrush(light);
            painter.drawEllipse(QRectF(x, middle - 6, 12, 12));
            x += 20;
        }
        x += 4; // the last circle's 8 of spacing becomes the bar's 12
    }
    StatusIcon::make(colours.accent).paint(&painter, QRect(int(x), int(middle - 12), 24, 24));
    x += 24 + 12;
    painter.setFont(PMFont::make(15, QFont::Bold));
    painter.setPen(colours.text);
    painter.drawText(QRectF(x, 0, 200, libraryTitleBarHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     QStringLiteral("Pallimor"));

    QRectF search(newRecording_->x() - 12 - librarySearchSize.width(),
                  (libraryTitleBarHeight - librarySearchSize.height()) / 2.0, librarySearchSize.width(),
                  librarySearchSize.height());
    LibraryPaint::roundedRect(painter, search, 8, colours.ctrlBg, colours.ctrlBorder);
    LibraryPaint::drawSymbol(painter, Symbol::magnifyingGlass, QRectF(search.x() + 12, search.y(), 13, 32), 12,
                             colours.faint);
    if (!isLive_) {
        bool empty = state_->searchText.empty();
        painter.setFont(PMFont::make(13));
        painter.setPen(empty ? colours.text3 : colours.text);
        painter.drawText(search.adjusted(12 + 13 + 8, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         empty ? QStringLiteral("Search") : QString::fromStdString(state_->searchText));
    }
}

void ProjectLibraryView::paintHeader(QPainter& painter) {
    const PMPalette& colours = palette();
    QRectF row(24, libraryTitleBarHeight, width() - 48, libraryHeaderHeight);
    QFont bold = PMFont::make(15, QFont::Bold);
    painter.setFont(bold);
    painter.setPen(colours.text);
    painter.drawText(row, Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("All projects"));
    painter.setFont(PMFont::make(15));
    painter.setPen(colours.text3);
    // Every project in the library, whatever the search leaves: the rows below show what it leaves.
    painter.drawText(row.adjusted(libraryTextWidth(bold, QStringLiteral("All projects")) + 8, 0, 0, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, QString::number(state_->totalCount));
    if (!isLive_) {
        QString label = QString::fromStdString(state_->sortLabel);
        QSize size = sortLabelSize(label);
        paintSortLabel(painter, QRectF(row.right() - size.width(), row.top(), size.width(), row.height()), label,
                       colours);
    }
    painter.fillRect(QRectF(0, libraryTitleBarHeight + libraryHeaderHeight, width(), 1), colours.hair);
    if (notice_) {
        QRectF strip(0, libraryTitleBarHeight + libraryHeaderHeight + 1, width(), libraryNoticeHeight);
        painter.fillRect(strip, colours.s2);
        painter.setFont(PMFont::make(12));
        painter.setPen(colours.text2);
        painter.drawText(strip.adjusted(24, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeft, *notice_);
    }
}

void ProjectLibraryView::paintEmptyState(QPainter& painter) {
    const PMPalette& colours = palette();
    double centre = width() / 2.0;
    double top = startRecording_->y() + startRecordingLook.height;
    QFont bodyFont = PMFont::make(14);
    QFont titleFont = PMFont::make(22, QFont::Bold);
    double body = QFontMetricsF(bodyFont)
                      .boundingRect(QRectF(0, 0, 380, 1e6), Qt::TextWordWrap | Qt::AlignHCenter, emptyBody)
                      .height();
    double title = QFontMetricsF(titleFont).height();
    top -= startRecordingLook.height + 20 + body + 12 + title + 20 + 96;
    QRectF tile(centre - 48, top, 96, 96);
    LibraryPaint::roundedRect(painter, tile, 20, colours.s2);
    LibraryPaint::drawSymbol(painter, Symbol::playRectangle, tile, 34, colours.faint);
    painter.setFont(titleFont);
    painter.setPen(colours.text);
    painter.drawText(QRectF(0, tile.bottom() + 20, width(), title), Qt::AlignHCenter | Qt::AlignVCenter, emptyTitle);
    painter.setFont(bodyFont);
    painter.setPen(colours.text2);
    painter.drawText(QRectF(centre - 190, tile.bottom() + 20 + title + 12, 380, body),
                     Qt::TextWordWrap | Qt::AlignHCenter, emptyBody);
}

std::unique_ptr<QWidget> makeProjectLibraryStill(const ProjectLibraryViewState& state, ColorScheme scheme) {
    auto view = std::make_unique<ProjectLibraryView>(state, ProjectLibraryActions::none(), false, scheme);
    view->setFixedSize(940, 640);
    // Shown without reaching a screen, so every part is laid out (resize events go only to shown widgets).
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    return view;
}

std::unique_ptr<QWidget> makeProjectLibraryStillWithFocus(const ProjectLibraryViewState& state, ColorScheme scheme,
                                                          size_t row) {
    auto still = makeProjectLibraryStill(state, scheme);
    auto* view = static_cast<ProjectLibraryView*>(still.get());
    // A control has the focus only in the active window.
    QApplication::setActiveWindow(view);
    view->list()->focusRow(row);
    return still;
}

} // namespace App
