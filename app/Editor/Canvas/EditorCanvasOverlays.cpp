#include "app/Editor/Canvas/EditorCanvasOverlays.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/SpinnerRing.h"
#include "app/Editor/Common/EditorButton.h"
#include "app/Editor/Common/EditorLabels.h"
#include "app/Editor/Common/EditorTheme.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace App {

AnalyzingOverlay::AnalyzingOverlay(const PMPalette& palette, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AnalyzingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addStretch(1);
    // The platform's large indeterminate spinner: our ring at the large control's size.
    column->addWidget(new SpinnerRing(palette, 32, this), 0, Qt::AlignHCenter);
    column->addWidget(PopoverStyle::label(QStringLiteral("Analyzing your clicks\u2026"),
                                          PMFont::make(15, QFont::DemiBold), palette.text, this),
                      0, Qt::AlignHCenter);
    column->addWidget(PopoverStyle::label(QStringLiteral("Finding the moments worth zooming into."),
                                          EditorType::field(), palette.text2, this),
                      0, Qt::AlignHCenter);
    column->addStretch(1);
}

NoMicBanner::NoMicBanner(const PMPalette& palette, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent), palette_(palette) {
    setObjectName(QStringLiteral("NoMicBanner"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // One more point at the bottom for the border line.
    row->setContentsMargins(16, 8, 16, 9);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel("mic.slash.fill", 12, palette.text, this));
    row->addWidget(PopoverStyle::label(QStringLiteral("No microphone audio detected \u2014 this recording is silent. "
                                                      "You can still edit and share it."),
                                       EditorType::field(), palette.text, this));
    row->addStretch(1);
    EditorButtonLook look;
    look.font = PMFont::make(12, QFont::Medium);
    look.content = palette.accentText;
    auto* dismiss = new EditorButton(QStringLiteral("Dismiss"), look, std::move(onDismiss), this);
    dismiss->setObjectName(QStringLiteral("Dismiss"));
    row->addWidget(dismiss);
}

void NoMicBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette_.weak);
    painter.fillRect(QRectF(0, height() - 1, width(), 1), palette_.alertBorder);
}

FailedToLoadEdge::Texts FailedToLoadEdge::texts(const std::optional<QString>& title,
                                                const std::optional<QString>& detail,
                                                const std::optional<QString>& path) {
    if (!title) return {QStringLiteral("This recording couldn't be opened"), QString(), std::nullopt};
    return {*title, detail.value_or(QString()), path};
}

namespace {

EditorButton* edgeButton(const QString& text, bool primary, std::function<void()> action, const PMPalette& palette) {
    EditorButtonLook look = primary ? EditorButtonLook::primary(palette, 12, 7)
                                    : EditorButtonLook::secondary(palette.text, palette.border, 12, 7);
    look.padding.setLeft(14);
    look.padding.setRight(14);
    look.fillsWidth = false;
    auto* button = new EditorButton(text, look, std::move(action));
    button->setObjectName(text);
    return button;
}

} // namespace

FailedToLoadEdge::FailedToLoadEdge(Texts texts, std::function<void()> reveal, std::function<void()> tryAgain,
                                   const PMPalette& palette, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("FailedToLoadEdge"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(12);
    column->addStretch(1);
    column->addWidget(new SymbolLabel("exclamationmark.triangle", 26, palette.text2, this), 0, Qt::AlignHCenter);
    column->addWidget(PopoverStyle::label(texts.title, PMFont::make(15, QFont::DemiBold), palette.text, this), 0,
                      Qt::AlignHCenter);
    auto* detail = PopoverStyle::label(texts.detail, EditorType::field(), palette.text2, this, true);
    detail->setAlignment(Qt::AlignHCenter);
    // A centred label gets no width from its layout to wrap at: it is given its own, at most 420 points.
    int detailWidth = std::min(
        420, static_cast<int>(std::ceil(QFontMetricsF(EditorType::field()).horizontalAdvance(texts.detail))) + 1);
    detail->setFixedWidth(detailWidth);
    detail->setFixedHeight(detail->heightForWidth(detailWidth));
    column->addWidget(detail, 0, Qt::AlignHCenter);
    if (texts.path) {
        auto* path =
            new MiddleElidedLabel(*texts.path, PMFont::make(11, QFont::Normal, true), palette.accentText, 1, this);
        path->setMaximumWidth(420);
        path->setMinimumWidth(std::min(420, path->sizeHint().width()));
        column->addWidget(path, 0, Qt::AlignHCenter);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(edgeButton(QStringLiteral("Reveal in file manager"), false, std::move(reveal), palette));
    buttons->addWidget(edgeButton(QStringLiteral("Try again"), true, std::move(tryAgain), palette));
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
}

} // namespace App
