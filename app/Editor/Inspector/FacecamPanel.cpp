#include "app/Editor/Inspector/FacecamPanel.h"

#include "app/Common/PopoverStyle.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace App {
namespace {

constexpr QSize cellSize(56, 36);
constexpr double cellRadius = 6;
constexpr double markSide = 10;
constexpr double markInset = 5;

class PositionCell : public QAbstractButton {
public:
    PositionCell(Qt::Alignment alignment, bool on, const PMPalette& palette, QWidget* parent)
        : QAbstractButton(parent), alignment_(alignment), on_(on), palette_(palette) {
        setFixedSize(cellSize);
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PopoverStyle::roundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cellRadius,
                                  on_ ? palette_.weak : palette_.s2, on_ ? palette_.accent : palette_.border, 1);
        QRectF inner = QRectF(rect()).adjusted(markInset, markInset, -markInset, -markInset);
        double x = alignment_ & Qt::AlignLeft    ? inner.left()
                   : alignment_ & Qt::AlignRight ? inner.right() - markSide
                                                 : inner.center().x() - markSide / 2;
        double y = alignment_ & Qt::AlignTop      ? inner.top()
                   : alignment_ & Qt::AlignBottom ? inner.bottom() - markSide
                                                  : inner.center().y() - markSide / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(on_ ? palette_.accent : palette_.text3);
        painter.drawEllipse(QRectF(x, y, markSide, markSide));
    }

private:
    Qt::Alignment alignment_;
    bool on_;
    const PMPalette& palette_;
};

QString capitalizedWord(const QString& word) { return word.left(1).toUpper() + word.mid(1).toLower(); }

const char* layoutTitle(Editor::TimelineCameraLayout layout) {
    switch (layout) {
    case Editor::TimelineCameraLayout::bubble:
        return "Bubble";
    case Editor::TimelineCameraLayout::fullScreen:
        return "Full screen";
    case Editor::TimelineCameraLayout::hidden:
        return "Hidden";
    }
    return "";
}

template <typename Value>
int indexOf(const std::vector<Value>& values, const Value& value) {
    auto found = std::find(values.begin(), values.end(), value);
    return found == values.end() ? -1 : int(found - values.begin());
}

} // namespace

std::string FacecamPanel::accessibilityTitle(const std::string& anchor) {
    QStringList parts = QString::fromStdString(anchor).split('-', Qt::SkipEmptyParts);
    if (!parts.isEmpty()) parts.first() = capitalizedWord(parts.first());
    return parts.join(' ').toStdString();
}

Qt::Alignment FacecamPanel::alignment(const std::string& anchor) {
    static const std::map<std::string, Qt::Alignment> table{
        {"top-left", Qt::AlignTop | Qt::AlignLeft},
        {"top", Qt::AlignTop | Qt::AlignHCenter},
        {"top-right", Qt::AlignTop | Qt::AlignRight},
        {"left", Qt::AlignVCenter | Qt::AlignLeft},
        {"center", Qt::AlignCenter},
        {"right", Qt::AlignVCenter | Qt::AlignRight},
        {"bottom-left", Qt::AlignBottom | Qt::AlignLeft},
        {"bottom", Qt::AlignBottom | Qt::AlignHCenter},
    };
    auto found = table.find(anchor);
    return found == table.end() ? Qt::AlignBottom | Qt::AlignRight : found->second;
}

QAbstractButton* FacecamPanel::positionCell(const std::string& anchor, bool on, const PMPalette& palette,
                                            QWidget* parent) {
    auto* cell = new PositionCell(alignment(anchor), on, palette, parent);
    cell->setObjectName(QString::fromStdString("facecamPlace-" + anchor));
    cell->setAccessibleName(QString::fromStdString(accessibilityTitle(anchor)));
    return cell;
}

FacecamPanel::FacecamPanel(const EditorInspectorState::Facecam& state, bool ready,
                           const EditorInspectorActions& actions, const PMPalette& palette, QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Facecam", palette, this));
    if (!state.hasCamera) {
        column->addWidget(InspectorLayout::note("This recording has no camera.", palette, this));
        return;
    }
    setEnabled(ready);

    std::vector<QString> shapes;
    for (const std::string& shape : state.shapes) shapes.push_back(capitalizedWord(QString::fromStdString(shape)));
    column->addWidget(InspectorLayout::row("Shape",
                                           InspectorLayout::choices(
                                               shapes, indexOf(state.shapes, state.shape), palette,
                                               [names = state.shapes, set = actions.setFacecamShape](int i) {
                                                   if (set) set(names[std::size_t(i)]);
                                               },
                                               this, "facecamShape"),
                                           palette, this));
    column->addWidget(InspectorLayout::row(
        "Size", new InspectorSlider(state.sizePercent, 12, 40, palette, actions.setFacecamSizePercent), palette, this));

    column->addWidget(InspectorLayout::note("Position", palette, this));
    auto* grid = new QWidget(this);
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(6);
    for (int i = 0; i < int(state.anchors.size()); ++i) {
        const std::string& anchor = state.anchors[std::size_t(i)];
        QAbstractButton* cell = positionCell(anchor, anchor == state.anchor, palette, grid);
        connect(cell, &QAbstractButton::clicked, cell, [anchor, set = actions.setFacecamAnchor] {
            if (set) set(anchor);
        });
        cells->addWidget(cell, i / 3, i % 3);
    }
    column->addWidget(grid, 0, Qt::AlignLeft);

    if (!state.clip) return;
    using Layout = Editor::TimelineCameraLayout;
    const std::vector<Layout> layouts{Layout::bubble, Layout::fullScreen, Layout::hidden};
    std::vector<QString> titles;
    for (Layout layout : layouts) titles.push_back(layoutTitle(layout));
    column->addWidget(InspectorLayout::title("This clip", palette, this));
    column->addWidget(InspectorLayout::choices(
        titles, indexOf(layouts, state.clip->cameraLayout), palette,
        [layouts, id = state.clip->clipID, set = actions.setClipCameraLayout](int i) {
            if (set) set(id, layouts[std::size_t(i)]);
        },
        this, "clipCamera"));
}

} // namespace App
