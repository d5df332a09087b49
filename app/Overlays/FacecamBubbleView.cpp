#include "app/Overlays/FacecamBubbleView.h"

#include "app/Common/MenuPlacement.h"
#include "app/Common/OverlayShape.h"
#include "app/Common/PMFont.h"
#include "app/Overlays/FacecamBubbleModel.h"
#include "app/System/CameraPreviewFeed.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QEnterEvent>
#include <QFile>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace App {

namespace FacecamBubbleDrawing {

const QColor coral = QColor::fromRgbF(0.898f, 0.353f, 0.235f);
const QColor barFill = QColor::fromRgbF(0.102f, 0.094f, 0.09f, 0.92f);
// Where there is no camera picture yet the bubble shows the bar's dark instead of nothing.
const QColor noPicture = QColor::fromRgbF(0.102f, 0.094f, 0.09f);
constexpr double barCorner = 11;
constexpr double barFrameHeight = 50;
constexpr int iconWidth = 30;
constexpr int iconHeight = 26;
constexpr int controlSpacing = 4;
constexpr int barPadding = 4;

QColor white(double opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }

QFont bubbleFont(double size) {
    QFont f;
    f.setPointSizeF(PMFont::qtPointSize(size));
    f.setWeight(QFont::Medium);
    return f;
}

// The bubble's symbol names and the Adwaita symbolic icons that stand for them.
QString iconFile(const QString& symbol) {
    static const std::pair<const char*, const char*> table[] = {
        {"eye.slash", "view-conceal-symbolic"},
        {"arrow.left.and.right", "object-flip-horizontal-symbolic"},
        {"arrow.up.left.and.arrow.down.right", "view-fullscreen-symbolic"},
        {"checkmark", "object-select-symbolic"},
    };
    for (const auto& [name, icon] : table)
        if (symbol == QLatin1String(name))
            return QStringLiteral("/usr/share/icons/Adwaita/16x16/actions/%1.symbolic.png").arg(QLatin1String(icon));
    return {};
}

// The symbol in one colour; a null image when the icon theme is missing.
QImage tintedSymbol(const QString& symbol, const QColor& color) {
    QImage image(iconFile(symbol));
    if (image.isNull()) return image;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}

// A blurred shadow drawn as rings of growing size and fading strength.
void paintShadow(QPainter& painter, const QPainterPath& shape, double opacity, double radius, double offsetY) {
    painter.save();
    painter.setPen(Qt::NoPen);
    const int steps = 8;
    for (int i = steps; i >= 1; --i) {
        const double spread = radius * i / steps;
        QPainterPathStroker stroker;
        stroker.setWidth(spread * 2);
        stroker.setJoinStyle(Qt::RoundJoin);
        QPainterPath grown = stroker.createStroke(shape).united(shape);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, float(opacity / steps)));
        painter.drawPath(grown.translated(0, offsetY));
    }
    painter.restore();
}

// One control of the bar: a symbol over a caption, the symbol on a light rounded square while `filled`.
class BubbleControl final : public QAbstractButton {
public:
    BubbleControl(const QString& symbol, const QString& caption, const QString& help, QWidget* parent)
        : QAbstractButton(parent), symbol_(tintedSymbol(symbol, white(0.92))) {
        setText(caption);
        setToolTip(help);
        setAccessibleName(caption);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(sizeHint());
    }
    void setFilled(bool filled) {
        if (filled == filled_) return;
        filled_ = filled;
        update();
    }
    bool filled() const { return filled_; }
    QSize sizeHint() const override { return {iconWidth, iconHeight + 2 + QFontMetrics(bubbleFont(9)).height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF icon(0, 0, iconWidth, iconHeight);
        if (filled_) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.16));
            painter.drawRoundedRect(icon, 8, 8);
        }
        if (!symbol_.isNull()) {
            const QSizeF size = QSizeF(symbol_.size()) / symbol_.devicePixelRatio();
            painter.drawImage(QRectF(icon.center() - QPointF(size.width() / 2, size.height() / 2), size), symbol_);
        }
        painter.setFont(bubbleFont(9));
        painter.setPen(white(0.7));
        painter.drawText(QRectF(-10, iconHeight + 2, width() + 20, height() - iconHeight - 2),
                         Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    QImage symbol_;
    bool filled_ = false;
};

} // namespace FacecamBubbleDrawing

FacecamBubbleView::FacecamBubbleView(FacecamBubbleModel& model, CameraPreviewFeed& feed, QWidget* parent)
    : QWidget(parent), model_(model), feed_(feed) {
    using namespace FacecamBubbleDrawing;
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    auto* hide = new BubbleControl(QStringLiteral("eye.slash"), tr("Hide"), tr("Hide bubble"), this);
    auto* mirror = new BubbleControl(QStringLiteral("arrow.left.and.right"), tr("Mirror"), tr("Mirror"), this);
    auto* size =
        new BubbleControl(QStringLiteral("arrow.up.left.and.arrow.down.right"), tr("Size"), tr("Bubble size"), this);
    hide->setObjectName(QStringLiteral("facecamBubbleHide"));
    mirror->setObjectName(QStringLiteral("facecamBubbleMirror"));
    size->setObjectName(QStringLiteral("facecamBubbleSize"));
    controls_ = {hide, mirror, size};
    connect(hide, &QAbstractButton::clicked, this, [this] { model_.hide(); });
    connect(mirror, &QAbstractButton::clicked, this, [this] { model_.toggleMirrored(); });
    connect(size, &QAbstractButton::clicked, this, [this, size] {
        QMenu* menu = makeSizeMenu(this);
        MenuPlacement::openNextTo(*menu, *size);
    });
    connect(&model_, &FacecamBubbleModel::changed, this, [this, mirror] {
        // A bubble without a picture tells a screen reader why.
        setAccessibleDescription(QString::fromStdString(model_.cameraProblem()));
        mirror->setFilled(model_.mirrored());
        layoutControls();
        update();
    });
    connect(&feed_, &CameraPreviewFeed::imageChanged, this, qOverload<>(&QWidget::update));
    resize(diameter(model_.size()) + 24, diameter(model_.size()) + 58);
    shape_ = new OverlayShape(this, [this] {
        const QRectF bubble = bubbleRect();
        QPainterPath shape;
        shape.addEllipse(bubble.adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth));
        if (hovering_) shape.addRoundedRect(barRect(), barCorner, barCorner);
        return QRegion(shape.toFillPolygon().toPolygon());
    });
    setHovering(false);
}

FacecamBubbleView::~FacecamBubbleView() = default;

void FacecamBubbleView::setHovering(bool hovering) {
    hovering_ = hovering;
    // Hidden controls take no clicks.
    for (QAbstractButton* control : controls_) control->setVisible(hovering);
    if (shape_ != nullptr) shape_->refresh(); // the bar shows only while the pointer is over the bubble
    update();
}

QRectF FacecamBubbleView::bubbleRect() const {
    const double d = diameter(model_.size());
    return {(width() - d) / 2, height() - bottomPadding - d, d, d};
}

QRectF FacecamBubbleView::barRect() const {
    using namespace FacecamBubbleDrawing;
    const QSize control = controls_[0]->sizeHint();
    const double w = 3 * control.width() + 2 * controlSpacing + 2 * barPadding;
    const double h = control.height() + 2 * barPadding;
    // The bar's 50-point frame stands on the bubble, 8 points above it. The panel leaves it less room than that,
    // so the bar keeps to the panel's top rather than losing its upper part outside the window.
    const double frameTop = bubbleRect().top() - barSpacing - barFrameHeight;
    const double top = std::max(0.0, frameTop + (barFrameHeight - h) / 2);
    return {(width() - w) / 2, top, w, h};
}

void FacecamBubbleView::layoutControls() {
    using namespace FacecamBubbleDrawing;
    const QRectF bar = barRect();
    double x = bar.left() + barPadding;
    for (QAbstractButton* control : controls_) {
        control->move(int(std::lround(x)), int(std::lround(bar.top() + barPadding)));
        x += control->width() + controlSpacing;
    }
}

QMenu* FacecamBubbleView::makeSizeMenu(QWidget* parent) {
    using namespace FacecamBubbleDrawing;
    auto* menu = new QMenu(parent);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QIcon check(QPixmap::fromImage(tintedSymbol(QStringLiteral("checkmark"), palette().color(QPalette::Text))));
    for (FacecamBubbleSize size : allFacecamBubbleSizes) {
        QAction* item = menu->addAction(QString::fromStdString(menuTitle(size)));
        if (size == model_.size()) item->setIcon(check);
        QPointer<FacecamBubbleView> self(this);
        connect(item, &QAction::triggered, this, [self, size] {
            if (self) self->model_.choose(size);
        });
    }
    return menu;
}

void FacecamBubbleView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBubble(painter);
    if (hovering_) paintBar(painter);
}

void FacecamBubbleView::paintBar(QPainter& painter) const {
    using namespace FacecamBubbleDrawing;
    const QRectF bar = barRect();
    QPainterPath shape;
    shape.addRoundedRect(bar, barCorner, barCorner);
    paintShadow(painter, shape, 0.4, 15, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barFill);
    painter.drawPath(shape);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.14), 0.5));
    painter.drawRoundedRect(bar.adjusted(0.25, 0.25, -0.25, -0.25), barCorner - 0.25, barCorner - 0.25);
}

void FacecamBubbleView::paintBubble(QPainter& painter) const {
    using namespace FacecamBubbleDrawing;
    const QRectF bubble = bubbleRect();
    const QRectF ring = bubble.adjusted(-ringWidth, -ringWidth, ringWidth, ringWidth);
    QPainterPath ringShape;
    ringShape.addEllipse(ring);
    paintShadow(painter, ringShape, 0.36, 17, 12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(coral);
    painter.drawEllipse(ring);

    painter.save();
    QPainterPath circle;
    circle.addEllipse(bubble);
    painter.setClipPath(circle);
    const QImage& picture = feed_.image();
    if (picture.isNull()) {
        painter.fillRect(bubble, noPicture);
    } else {
        // Fill the circle, cropping the picture rather than letterboxing it.
        const double scale = std::max(bubble.width() / picture.width(), bubble.height() / picture.height());
        const QSizeF drawn(picture.width() * scale, picture.height() * scale);
        QRectF target(bubble.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        if (model_.mirrored()) {
            painter.translate(bubble.center().x(), 0);
            painter.scale(-1, 1);
            painter.translate(-bubble.center().x(), 0);
        }
        painter.drawImage(target, picture);
    }
    painter.restore();

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(white(0.94), borderWidth));
    const double inset = borderWidth / 2.0;
    painter.drawEllipse(bubble.adjusted(inset, inset, -inset, -inset));
}

void FacecamBubbleView::resizeEvent(QResizeEvent*) { layoutControls(); }

void FacecamBubbleView::enterEvent(QEnterEvent*) { setHovering(true); }

void FacecamBubbleView::leaveEvent(QEvent*) { setHovering(false); }

void FacecamBubbleView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragOffset_ = window()->pos() - event->globalPosition().toPoint();
}

void FacecamBubbleView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragOffset_ || !(event->buttons() & Qt::LeftButton)) return;
    window()->move(event->globalPosition().toPoint() + *dragOffset_);
}

void FacecamBubbleView::mouseReleaseEvent(QMouseEvent*) { dragOffset_.reset(); }

void FacecamBubbleView::contextMenuEvent(QContextMenuEvent* event) {
    QPainterPath circle;
    circle.addEllipse(bubbleRect());
    if (!circle.contains(event->pos())) return;
    makeSizeMenu(this)->popup(event->globalPos());
}

} // namespace App
