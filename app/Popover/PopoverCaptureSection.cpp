#include "app/Popover/PopoverCaptureSection.h"

#include "app/Common/PMFont.h"
#include "app/Common/PMSymbol.h"
#include "app/Common/PopoverStyle.h"
#include "app/Common/RoundedBox.h"
#include "app/Popover/DisplayTileButton.h"
#include "app/Popover/ModeSegmentButton.h"
#include "app/Popover/PopoverDeviceRows.h"
#include "app/Popover/WindowRowButton.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include <cmath>

namespace App::PopoverCaptureSection {
namespace {

constexpr int captureSideInset = 14;
constexpr int displayTileGap = 8;

QWidget* captureColumn(QWidget* parent = nullptr) {
    auto* made = new QWidget(parent);
    auto* layout = new QVBoxLayout(made);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return made;
}

QWidget* segmentedControl(const PopoverSectionInputs& parts) {
    auto* holder = new QWidget();
    auto* outer = new QHBoxLayout(holder);
    outer->setContentsMargins(captureSideInset, 12, captureSideInset, 0);
    auto* track = new RoundedBox(8, parts.palette.segTrack, Qt::transparent, 0, holder);
    auto* layout = new QHBoxLayout(track);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    static const std::pair<SourceMode, const char*> segments[] = {
        {SourceMode::display, "Display"}, {SourceMode::window, "Window"}, {SourceMode::area, "Area"}};
    for (const auto& [mode, title] : segments) {
        auto* segment =
            new ModeSegmentButton(QString::fromLatin1(title), parts.state.mode == mode, parts.palette, track);
        segment->setObjectName(QStringLiteral("mode-") + QString::fromStdString(SourceModes::rawValue(mode)));
        QObject::connect(segment, &QAbstractButton::clicked, segment,
                         [select = parts.actions.selectMode, mode] { select(mode); });
        layout->addWidget(segment, 1);
    }
    outer->addWidget(track);
    return holder;
}

QWidget* noDisplays(const PopoverSectionInputs& parts) {
    auto* note =
        PopoverStyle::label(QStringLiteral("No displays found"), PMFont::rowSub(), parts.palette.text3, nullptr);
    note->setAlignment(Qt::AlignCenter);
    note->setMinimumHeight(90);
    note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return note;
}

QWidget* displayPicker(const PopoverSectionInputs& parts) {
    QWidget* block = captureColumn();
    block->layout()->addWidget(parts.sectionLabel(QStringLiteral("Choose a display")));
    auto* row = new QWidget(block);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(captureSideInset, 0, captureSideInset, 0);
    layout->setSpacing(displayTileGap);
    const auto& displays = parts.state.displays;
    double tileWidth = displayTileWidth(displays.size());
    for (const auto& display : displays) {
        auto* tile = new DisplayTileButton(display, parts.palette, row);
        tile->setObjectName(QStringLiteral("display-%1").arg(display.id));
        tile->setFixedSize(static_cast<int>(std::floor(tileWidth)),
                           static_cast<int>(std::lround(tileWidth / DisplayTileButton::aspect)));
        QObject::connect(tile, &QAbstractButton::clicked, tile,
                         [select = parts.actions.selectDisplay, id = display.id] { select(id); });
        layout->addWidget(tile);
    }
    if (displays.empty()) layout->addWidget(noDisplays(parts));
    block->layout()->addWidget(row);
    return block;
}

QWidget* windowList(const PopoverSectionInputs& parts) {
    auto* content = new QWidget();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(captureSideInset, 0, captureSideInset, 0);
    layout->setSpacing(2);
    for (const auto& window : parts.state.windows) {
        auto* row = new WindowRowButton(window, parts.palette, content);
        row->setObjectName(QStringLiteral("window-%1").arg(window.id));
        QObject::connect(row, &QAbstractButton::clicked, row,
                         [select = parts.actions.selectWindow, id = window.id] { select(id); });
        layout->addWidget(row);
    }
    layout->addStretch();
    return content;
}

// Every listed window can be chosen: the list scrolls through all of them once they outgrow its area.
QWidget* windowListArea(const PopoverSectionInputs& parts) {
    QWidget* content = windowList(parts);
    size_t rows = parts.state.windows.size();
    bool scrolls = static_cast<int>(rows) * windowRowPitch > windowListHeight;
    if (!scrolls) {
        content->setFixedHeight(windowListHeight);
        return content;
    }
    auto* scroll = new QScrollArea();
    scroll->setObjectName(QStringLiteral("windowList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroll->setFixedHeight(windowListHeight);
    return scroll;
}

QWidget* windowPicker(const PopoverSectionInputs& parts) {
    QWidget* block = captureColumn();
    block->layout()->addWidget(parts.sectionLabel(QStringLiteral("Choose a window")));
    block->layout()->addWidget(windowListArea(parts));
    block->layout()->addWidget(
        parts.modeNote(QStringLiteral("The window is recorded on its own \u2014 nothing behind or in front of it.")));
    return block;
}

QWidget* areaNote(const PopoverSectionInputs& parts) {
    QWidget* block = captureColumn();
    block->layout()->addWidget(parts.sectionLabel(QStringLiteral("Record an area")));
    auto* row = new QWidget(block);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(10);
    layout->addWidget(new SymbolLabel("selection.pin.in.out", 18, parts.palette.faint, row));
    layout->addWidget(
        PopoverStyle::label(QStringLiteral("Drag to select a region, adjust it, then press Start Recording."),
                            PMFont::rowSub(), parts.palette.text2, row, true),
        1);
    block->layout()->addWidget(row);
    return block;
}

QWidget* modeBlock(const PopoverSectionInputs& parts) {
    switch (parts.state.mode) {
    case SourceMode::display:
        return displayPicker(parts);
    case SourceMode::window:
        return windowPicker(parts);
    case SourceMode::area:
        return areaNote(parts);
    }
    return displayPicker(parts);
}

} // namespace

double displayTileWidth(size_t count) {
    if (count == 0) return 0;
    double room =
        PopoverSectionInputs::panelWidth - 2 * captureSideInset - displayTileGap * (static_cast<double>(count) - 1);
    return room / static_cast<double>(count);
}

QWidget* make(const PopoverSectionInputs& parts) {
    QWidget* section = captureColumn();
    section->setObjectName(QStringLiteral("captureSection"));
    auto* layout = section->layout();
    layout->addWidget(segmentedControl(parts));
    layout->addWidget(modeBlock(parts));
    layout->addWidget(parts.hairline());
    layout->addWidget(PopoverDeviceRows::micRow(parts));
    layout->addWidget(parts.hairline());
    layout->addWidget(parts.switchRow("speaker.wave.2.fill", QStringLiteral("System audio"), parts.state.systemAudioOn,
                                      parts.actions.setSystemAudio, QStringLiteral("systemAudioSwitch")));
    layout->addWidget(parts.hairline());
    layout->addWidget(PopoverDeviceRows::cameraRow(parts));
    return section;
}

} // namespace App::PopoverCaptureSection
