#include "app/Editor/Inspector/CropPanel.h"

#include "app/Common/PopoverStyle.h"
#include "app/Editor/Inspector/InspectorControls.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace App {
namespace {

constexpr QSize previewSize(240, 135);

// The frame with the kept part outlined and the rest dimmed.
class CropPreview : public QWidget {
public:
    CropPreview(Editor::Rect rect, const PMPalette& palette, QWidget* parent)
        : QWidget(parent), rect_(rect), palette_(palette) {
        setFixedSize(previewSize);
        setAccessibleName("Crop preview");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        PopoverStyle::roundedRect(painter, frame, 6, palette_.s3, palette_.border, 1);
        QRectF kept(frame.left() + rect_.x * frame.width(), frame.top() + rect_.y * frame.height(),
                    rect_.width * frame.width(), rect_.height * frame.height());
        PopoverStyle::roundedRect(painter, kept, 2, palette_.surface, palette_.accent, 1.5);
    }

private:
    Editor::Rect rect_;
    const PMPalette& palette_;
};

struct Aspect {
    const char* title;
    double ratio; // width over height; 0 for the whole frame
};
const Aspect aspects[] = {{"Full", 0}, {"16:9", 16.0 / 9}, {"4:3", 4.0 / 3}, {"1:1", 1}, {"9:16", 9.0 / 16}};

// The largest centred rectangle of that aspect within a frame of `frameRatio`, normalized.
Editor::Rect centredCrop(double ratio, double frameRatio) {
    double width = 1, height = 1;
    if (ratio > frameRatio)
        height = frameRatio / ratio;
    else
        width = ratio / frameRatio;
    return {(1 - width) / 2, (1 - height) / 2, width, height};
}

} // namespace

CropPanel::CropPanel(const EditorInspectorState::Crop& state, bool ready, const EditorInspectorActions& actions,
                     const PMPalette& palette, QWidget* parent)
    : QWidget(parent) {
    setEnabled(ready);
    QVBoxLayout* column = InspectorLayout::column(this);
    column->addWidget(InspectorLayout::title("Crop", palette, this));
    column->addWidget(new CropPreview(state.rect, palette, this), 0, Qt::AlignLeft);
    // The recordings are 16:9 screens as a rule; the coordinator holds the crop within the frame either way.
    constexpr double frameRatio = 16.0 / 9;
    std::vector<QString> titles;
    int selected = state.hasCrop ? -1 : 0;
    for (int i = 0; i < int(std::size(aspects)); ++i) {
        titles.push_back(aspects[i].title);
        if (i > 0 && state.hasCrop) {
            Editor::Rect rect = centredCrop(aspects[i].ratio, frameRatio);
            if (std::abs(rect.width - state.rect.width) < 1e-3 && std::abs(rect.height - state.rect.height) < 1e-3)
                selected = i;
        }
    }
    column->addWidget(InspectorLayout::note("Aspect", palette, this));
    column->addWidget(InspectorLayout::choices(
        titles, selected, palette,
        [apply = actions.applyCrop, clear = actions.clearCrop](int i) {
            if (i == 0) {
                if (clear) clear();
            } else if (apply) {
                apply(centredCrop(aspects[i].ratio, frameRatio));
            }
        },
        this, "cropAspect"));
    if (state.hasCrop)
        column->addWidget(InspectorLayout::note(QString("Showing %1% × %2% of the frame")
                                                    .arg(std::lround(state.rect.width * 100))
                                                    .arg(std::lround(state.rect.height * 100)),
                                                palette, this));
}

} // namespace App
