#include "app/Editor/Inspector/FacecamPanel.h"

#include "app/Common/ChoiceButton.h"
#include "app/Common/ChoiceGroup.h"
#include "app/Common/PopoverStyle.h"
#include "app/Editor/Inspector/InspectorControls.h"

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

// A screen reader reads a cell as an option, checked at the camera's place.
class PositionCell : public ChoiceButton {
public:
    PositionCell(Qt::Alignment alignment, bool on, const PMPalette& palette, QWidget* parent)
        : ChoiceButton(Kind::option, on, parent), alignment_(alignment), palette_(palette) {
        setFixedSize(cellSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        PopoverStyle::roundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cellRadius,
                                  isOn() ? palette_.weak : palette_.s2, isOn() ? palette_.accent : palette_.border, 1);
        QRectF inner = QRectF(rect()).adjusted(markInset, markInset, -markInset, -markInset);
        double x = alignment_ & Qt::AlignLeft    ? inner.left()
                   : alignment_ & Qt::AlignRight ? inner.right() - markSide
                                                 : inner.center().x() - markSide / 2;
        double y = alignment_ & Qt::AlignTop      ? inner.top()
                   : alignment_ & Qt::AlignBottom ? inner.bottom() - markSide
                                                  : inner.center().y() - markSide / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(isOn() ? palette_.accent : palette_.faint);
        painter.drawEllipse(QRectF(x, y, markSide, markSide));
        if (hasFocus())
            PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), cellRadius - 2,
                                    palette_.text);
    }

private:
    Qt::Alignment alignment_;
    const PMPalette& palette_;
};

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

bool sameFacecamShape(const EditorInspectorState::Facecam& a, const EditorInspectorState::Facecam& b) {
    return a.hasCamera == b.hasCamera && a.shapes == b.shapes && a.anchors == b.anchors &&
           a.clip.has_value() == b.clip.has_value();
}

const std::vector<Editor::TimelineCameraLayout> clipCameraLayouts{Editor::TimelineCameraLayout::bubble,
                                                                  Editor::TimelineCameraLayout::fullScreen,
                                                                  Editor::TimelineCameraLayout::hidden};

} // namespace

std::string FacecamPanel::accessibilityTitle(const std::string& anchor) {
    return InspectorLayout::words(anchor).toStdString();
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
    : QWidget(parent), state_(state) {
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Facecam", palette, this));
    if (!state.hasCamera) {
        column->addWidget(InspectorLayout::note("This recording has no camera.", palette, this));
        return;
    }
    setEnabled(ready);

    std::vector<QString> shapeTitles;
    for (const std::string& shape : state.shapes) shapeTitles.push_back(InspectorLayout::words(shape));
    QWidget* shapes = InspectorLayout::choices(
        shapeTitles, indexOf(state.shapes, state.shape), palette,
        [this, set = actions.setFacecamShape](int i) {
            if (set) set(state_.shapes[std::size_t(i)]);
        },
        this, "facecamShape");
    column->addWidget(InspectorLayout::row("Shape", shapes, palette, this));
    auto* size = new InspectorSlider(state.sizePercent, 12, 40, palette, actions.setFacecamSizePercent);
    size->setObjectName("facecamSize");
    column->addWidget(InspectorLayout::row("Size", size, palette, this));
    shows_.push_back([shapes, size](const EditorInspectorState::Facecam& s) {
        InspectorLayout::choose(shapes, indexOf(s.shapes, s.shape));
        size->setValueInRange(s.sizePercent);
    });

    column->addWidget(InspectorLayout::note("Position", palette, this));
    auto* grid = new ChoiceGroup(3, 6, QStringLiteral("Facecam position"), this);
    for (const std::string& anchor : state.anchors) {
        QAbstractButton* cell = positionCell(anchor, anchor == state.anchor, palette, grid);
        connect(cell, &QAbstractButton::clicked, cell, [anchor, set = actions.setFacecamAnchor] {
            if (set) set(anchor);
        });
        grid->add(static_cast<PositionCell*>(cell));
    }
    shows_.push_back([grid](const EditorInspectorState::Facecam& s) { grid->setChosen(indexOf(s.anchors, s.anchor)); });
    column->addWidget(grid, 0, Qt::AlignLeft);

    if (!state.clip) return;
    std::vector<QString> titles;
    for (Editor::TimelineCameraLayout layout : clipCameraLayouts) titles.push_back(layoutTitle(layout));
    column->addWidget(InspectorLayout::title("This clip", palette, this));
    QWidget* clipLayouts = InspectorLayout::choices(
        titles, indexOf(clipCameraLayouts, state.clip->cameraLayout), palette,
        [this, set = actions.setClipCameraLayout](int i) {
            if (set) set(state_.clip->clipID, clipCameraLayouts[std::size_t(i)]);
        },
        this, "clipCamera");
    column->addWidget(clipLayouts);
    shows_.push_back([clipLayouts](const EditorInspectorState::Facecam& s) {
        InspectorLayout::choose(clipLayouts, indexOf(clipCameraLayouts, s.clip->cameraLayout));
    });
}

bool FacecamPanel::setState(const EditorInspectorState::Facecam& state, bool ready) {
    if (!sameFacecamShape(state, state_)) return false;
    state_ = state;
    if (state_.hasCamera) setEnabled(ready);
    for (const auto& show : shows_) show(state_);
    return true;
}

} // namespace App
