#include "app/Editor/EditorInspector.h"

#include "app/Common/PopoverStyle.h"
#include "app/Editor/BackgroundPanel.h"
#include "app/Editor/CaptionsPanel.h"
#include "app/Editor/CropPanel.h"
#include "app/Editor/CursorPanel.h"
#include "app/Editor/FacecamPanel.h"
#include "app/Editor/HoverHint.h"
#include "app/Editor/SoundPanel.h"
#include "app/Editor/ZoomPanel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace App {
namespace {

constexpr int inspectorPadding = 16;
constexpr int tabHeight = 30;
constexpr int tabPadding = 4;

const EditorInspectorTab tabs[] = {
    EditorInspectorTab::zoom,    EditorInspectorTab::background, EditorInspectorTab::cursor,  EditorInspectorTab::crop,
    EditorInspectorTab::facecam, EditorInspectorTab::sound,      EditorInspectorTab::captions};

class TabButton : public QAbstractButton {
public:
    TabButton(EditorInspectorTab tab, bool on, const PMPalette& palette, QWidget* parent)
        : QAbstractButton(parent), on_(on), palette_(palette) {
        QString title = EditorInspector::title(tab);
        setText(title);
        setAccessibleName(title);
        setObjectName(QString::fromStdString("tab-" + rawValue(tab)));
        setFont(EditorType::tab());
        setMinimumWidth(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title))) + 2 * tabPadding);
        setFixedHeight(tabHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (on_)
            PopoverStyle::roundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, palette_.segSel,
                                      palette_.border, 1);
        painter.setFont(font());
        QColor ink = on_ ? palette_.text : palette_.text3;
        if (!isEnabled()) ink.setAlphaF(ink.alphaF() * 0.4f);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    bool on_;
    const PMPalette& palette_;
};

QWidget* tabContent(const EditorInspectorState& state, const EditorInspectorActions& actions, const PMPalette& palette,
                    QWidget* parent) {
    switch (state.tab) {
    case EditorInspectorTab::zoom:
        return new ZoomPanel(state.zoom, state.ready, actions, palette, parent);
    case EditorInspectorTab::background:
        return new BackgroundPanel(state.background, state.ready, actions, palette, parent);
    case EditorInspectorTab::cursor:
        return new CursorPanel(state.cursor, state.ready, actions, palette, parent);
    case EditorInspectorTab::crop:
        return new CropPanel(state.crop, state.ready, actions, palette, parent);
    case EditorInspectorTab::facecam:
        return new FacecamPanel(state.facecam, state.ready, actions, palette, parent);
    case EditorInspectorTab::sound:
        return new SoundPanel(state.sound, state.ready && state.soundTabEnabled, actions, palette, parent);
    case EditorInspectorTab::captions:
        return new CaptionsPanel(state.captions, state.ready, actions, palette, parent);
    }
    return new QWidget(parent);
}

} // namespace

QString EditorInspector::title(EditorInspectorTab tab) {
    switch (tab) {
    case EditorInspectorTab::zoom:
        return "Zoom";
    case EditorInspectorTab::background:
        return "Background";
    case EditorInspectorTab::cursor:
        return "Cursor";
    case EditorInspectorTab::crop:
        return "Crop";
    case EditorInspectorTab::facecam:
        return "Facecam";
    case EditorInspectorTab::sound:
        return "Sound";
    case EditorInspectorTab::captions:
        return "Captions";
    }
    return {};
}

EditorInspector::EditorInspector(EditorInspectorState state, EditorInspectorActions actions, bool scrollsPanel,
                                 const PMPalette& palette, const EditorPalette& editorPalette, QWidget* parent)
    : QWidget(parent), state_(std::move(state)), actions_(std::move(actions)), scrollsPanel_(scrollsPanel),
      palette_(palette), ed_(editorPalette) {
    setObjectName("editorInspector");
    setFixedWidth(width);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    rebuild();
}

void EditorInspector::setState(EditorInspectorState state) {
    if (state == state_) return;
    state_ = std::move(state);
    rebuild();
}

void EditorInspector::rebuild() {
    // The same tab built again keeps its scroll position: a change made further down stays in view.
    int keptScroll = 0;
    if (auto* old = body_ ? body_->findChild<QScrollArea*>() : nullptr; old && shownTab_ == state_.tab)
        keptScroll = old->verticalScrollBar()->value();
    shownTab_ = state_.tab;
    delete body_;
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QWidget(body_);
    auto* tabsRow = new QHBoxLayout(strip);
    tabsRow->setContentsMargins(inspectorPadding - 8, 10, inspectorPadding - 8, 10);
    tabsRow->setSpacing(0);
    for (EditorInspectorTab tab : tabs) {
        auto* button = new TabButton(tab, tab == state_.tab, palette_, strip);
        if (tab == EditorInspectorTab::sound && !state_.soundTabEnabled) {
            button->setEnabled(false);
            HoverHint::attach(button, QStringLiteral("This clip's recording has no sound to adjust"));
        }
        connect(button, &QAbstractButton::clicked, this, [this, tab] { callSelect(tab); });
        tabsRow->addWidget(button, 1);
    }
    column->addWidget(strip);

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(inspectorPadding, 6, inspectorPadding, inspectorPadding);
    contentLayout->addWidget(tabContent(state_, actions_, palette_, content));
    contentLayout->addStretch(1);
    if (scrollsPanel_) {
        auto* scroll = new QScrollArea(body_);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        scroll->setWidget(content);
        column->addWidget(scroll, 1);
        if (keptScroll > 0) {
            // The new content's height is known only once it is laid out.
            QScrollBar* bar = scroll->verticalScrollBar();
            connect(bar, &QScrollBar::rangeChanged, bar, [bar, keptScroll](int, int maximum) {
                if (bar->value() == 0) bar->setValue(std::min(keptScroll, maximum));
            });
        }
    } else {
        content->setParent(body_);
        column->addWidget(content, 1);
    }
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
}

void EditorInspector::callSelect(EditorInspectorTab tab) {
    if (actions_.selectTab) actions_.selectTab(tab);
}

void EditorInspector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette_.bg);
    painter.fillRect(QRectF(0, tabHeight + 20 - 0.5, width, 1), palette_.hair);
}

} // namespace App
