#include "app/Editor/Inspector/EditorInspector.h"

#include "app/Common/ChoiceButton.h"
#include "app/Common/PanelScrollArea.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/RemadeFocus.h"
#include "app/Editor/Common/HoverHint.h"
#include "app/Editor/Inspector/BackgroundPanel.h"
#include "app/Editor/Inspector/CaptionsPanel.h"
#include "app/Editor/Inspector/CropPanel.h"
#include "app/Editor/Inspector/CursorPanel.h"
#include "app/Editor/Inspector/FacecamPanel.h"
#include "app/Editor/Inspector/SoundPanel.h"
#include "app/Editor/Inspector/ZoomPanel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace App {
namespace {

constexpr int inspectorPadding = 16;
constexpr int tabHeight = 30;
constexpr int tabPadding = 4;

const EditorInspectorTab tabs[] = {
    EditorInspectorTab::zoom,    EditorInspectorTab::background, EditorInspectorTab::cursor,  EditorInspectorTab::crop,
    EditorInspectorTab::facecam, EditorInspectorTab::sound,      EditorInspectorTab::captions};

// A screen reader reads it as a page tab, selected while its tab shows; pressed through the reader it shows its tab.
class TabButton : public ChoiceButton {
public:
    TabButton(EditorInspectorTab tab, const PMPalette& palette, QWidget* parent)
        : ChoiceButton(Kind::tab, false, parent), palette_(palette) {
        QString title = EditorInspector::title(tab);
        setText(title);
        setAccessibleName(title);
        setObjectName(QString::fromStdString("tab-" + rawValue(tab)));
        setFont(EditorType::tab());
        setMinimumWidth(int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title))) + 2 * tabPadding);
        setFixedHeight(tabHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isOn())
            PopoverStyle::roundedRect(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, palette_.segSel,
                                      palette_.border, 1);
        painter.setFont(font());
        QColor ink = isOn() ? palette_.text : palette_.text3;
        if (!isEnabled()) ink.setAlphaF(ink.alphaF() * 0.4f);
        painter.setPen(ink);
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (hasFocus())
            PopoverStyle::focusRing(painter, QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4.5, palette_.text);
    }

private:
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

template <typename Panel, typename Values>
bool showPanelInPlace(QWidget* panel, const Values& values, bool ready) {
    auto* shown = qobject_cast<Panel*>(panel);
    return shown != nullptr && shown->setState(values, ready);
}

// Shows the open tab's values on the panel made for it; false when the panel has another shape than they need.
bool showTabInPlace(QWidget* panel, const EditorInspectorState& state) {
    switch (state.tab) {
    case EditorInspectorTab::zoom:
        return showPanelInPlace<ZoomPanel>(panel, state.zoom, state.ready);
    case EditorInspectorTab::background:
        return showPanelInPlace<BackgroundPanel>(panel, state.background, state.ready);
    case EditorInspectorTab::cursor:
        return showPanelInPlace<CursorPanel>(panel, state.cursor, state.ready);
    case EditorInspectorTab::crop:
        return showPanelInPlace<CropPanel>(panel, state.crop, state.ready);
    case EditorInspectorTab::facecam:
        return showPanelInPlace<FacecamPanel>(panel, state.facecam, state.ready);
    case EditorInspectorTab::sound:
        return showPanelInPlace<SoundPanel>(panel, state.sound, state.ready && state.soundTabEnabled);
    case EditorInspectorTab::captions:
        return showPanelInPlace<CaptionsPanel>(panel, state.captions, state.ready);
    }
    return false;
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
    buildFrame();
    showTabs();
    rebuildTab(false);
}

void EditorInspector::setState(EditorInspectorState state) {
    if (state == state_) return;
    const bool otherTab = state.tab != state_.tab;
    state_ = std::move(state);
    showTabs();
    if (!otherTab && showTabInPlace(tabPanel_, state_)) return;
    rebuildTab(!otherTab);
    // Another tab opens at its top; the same tab made again keeps its place, so a change further down stays in view.
    if (otherTab && scroll_) scroll_->verticalScrollBar()->setValue(0);
}

void EditorInspector::buildFrame() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* strip = new QWidget(this);
    auto* tabsRow = new QHBoxLayout(strip);
    tabsRow->setContentsMargins(inspectorPadding - 8, 10, inspectorPadding - 8, 10);
    tabsRow->setSpacing(0);
    for (EditorInspectorTab tab : tabs) {
        auto* button = new TabButton(tab, palette_, strip);
        connect(button, &QAbstractButton::clicked, this, [this, tab] { callSelect(tab); });
        tabsRow->addWidget(button, 1);
        tabButtons_.emplace_back(tab, button);
    }
    column->addWidget(strip);

    content_ = new QWidget;
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(inspectorPadding, 6, inspectorPadding, inspectorPadding);
    contentLayout->addStretch(1);
    if (scrollsPanel_) {
        scroll_ = makePanelScrollArea(content_, QStringLiteral("inspectorScroll"), this);
        // Tab goes straight to the panel's controls, and the area scrolls to the one that takes the focus: a stop on
        // the area itself would be one a reader has no name for.
        scroll_->setFocusPolicy(Qt::NoFocus);
        column->addWidget(scroll_, 1);
    } else {
        content_->setParent(this);
        column->addWidget(content_, 1);
    }
}

void EditorInspector::showTabs() {
    const QString noSound = QStringLiteral("This clip's recording has no sound to adjust");
    for (auto& [tab, button] : tabButtons_) {
        static_cast<TabButton*>(button)->setOn(tab == state_.tab);
        if (tab != EditorInspectorTab::sound) continue;
        button->setEnabled(state_.soundTabEnabled);
        if (!state_.soundTabEnabled || button->findChild<HoverHint*>())
            HoverHint::attach(button, state_.soundTabEnabled ? QString() : noSound);
    }
}

void EditorInspector::rebuildTab(bool sameTab) {
    // A switch that changes its own tab's shape (captions on, a voice cleaned up) is made again with the tab, and
    // the person goes on from the control made in its place.
    const RemadeFocus focus(sameTab ? tabPanel_ : nullptr);
    delete tabPanel_;
    tabPanel_ = tabContent(state_, actions_, palette_, content_);
    static_cast<QVBoxLayout*>(content_->layout())->insertWidget(0, tabPanel_);
    tabPanel_->show();
    if (!focus.held() || focus.restoreUnder(*tabPanel_)) return;
    // The control went with the old shape: the open tab's own button keeps the focus in the column.
    for (auto& [tab, button] : tabButtons_)
        if (tab == state_.tab) button->setFocus(Qt::OtherFocusReason);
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
