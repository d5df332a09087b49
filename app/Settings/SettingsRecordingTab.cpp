#include "app/Settings/SettingsRecordingTab.h"

#include "app/Common/MenuPlacement.h"
#include "app/Common/PMFont.h"
#include "app/Settings/SettingsCards.h"
#include "app/Settings/SettingsViewContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace App::SettingsRecordingTab {

namespace {

using namespace SettingsCards;

QString recordingText(const std::string& text) { return QString::fromStdString(text); }

class MicMeter : public QWidget {
public:
    MicMeter(double level, const PMPalette& palette) : lit_(litBars(level)), palette_(palette) {
        setObjectName(QStringLiteral("micMeter"));
        setFixedSize(12 * 3 + 11 * 2, 11);
    }

    int lit() const { return lit_; }
    void setLevel(double level) {
        int lit = litBars(level);
        if (lit == lit_) return;
        lit_ = lit;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int bar = 0; bar < 12; ++bar) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(bar * 5, 0, 3, 11), 1, 1);
            painter.fillPath(shape, bar < lit_ ? palette_.good : palette_.s3);
        }
    }

private:
    int lit_;
    const PMPalette& palette_;
};

// The meter and what it means: "Receiving audio" only while the level lights a bar, so a muted or silent
// microphone is never reported as heard. Follows the level in place, without rebuilding the tab.
class MicSignal : public QWidget {
public:
    MicSignal(double level, const PMPalette& palette) : palette_(palette) {
        setObjectName(QStringLiteral("micSignal"));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        meter_ = new MicMeter(level, palette);
        layout->addWidget(meter_, 0, Qt::AlignVCenter);
        caption_ = SettingsControls::text(QString(), PMFont::make(12, QFont::Medium), palette.good);
        caption_->setObjectName(QStringLiteral("micSignalText"));
        layout->addWidget(caption_, 0, Qt::AlignVCenter);
        layout->addStretch(1);
        showCaption();
    }

    void setLevel(double level) {
        meter_->setLevel(level);
        showCaption();
    }

private:
    void showCaption() {
        bool heard = meter_->lit() > 0;
        caption_->setText(heard ? QStringLiteral("Receiving audio") : QStringLiteral("No sound from this microphone"));
        QPalette colours = caption_->palette();
        colours.setColor(QPalette::WindowText, heard ? palette_.good : palette_.text3);
        caption_->setPalette(colours);
    }

    const PMPalette& palette_;
    MicMeter* meter_;
    QLabel* caption_;
};

QWidget* micStatusLine(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    auto* line = new QWidget();
    line->setObjectName(QStringLiteral("micStatus"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    if (context.data.micHasInput) {
        layout->addWidget(new MicSignal(context.data.micLevel, palette), 1);
    } else {
        layout->setSpacing(7);
        layout->addWidget(new SettingsControls::Symbol("mic.slash", 12, palette.warning), 0, Qt::AlignTop);
        layout->addWidget(SettingsControls::text(QStringLiteral("No input detected \u2014 Pallimor will warn you "
                                                                "again before you record with a silent mic."),
                                                 PMFont::make(12), palette.warning, true),
                          1);
    }
    return line;
}

// A device menu in the window, a still look-alike in images.
QWidget* deviceControl(const SettingsViewContext& context, const std::string& title,
                       const std::vector<DeviceChoice>& options, const std::optional<std::string>& selected,
                       const std::function<void(std::optional<std::string>)>& select, const char* objectName) {
    auto* button = SettingsControls::popupButton(recordingText(title), context.palette, objectName);
    if (!context.liveRecorder) return button;
    auto* menu = new QMenu(button);
    auto addEntry = [menu, select](const QString& name, bool checked, std::optional<std::string> id) {
        QAction* action = menu->addAction(name);
        action->setCheckable(true);
        action->setChecked(checked);
        // The device's id, by which a new choice finds its entry; none on "System Default".
        if (id) action->setData(QString::fromStdString(*id));
        QObject::connect(action, &QAction::triggered, menu, [select, id] { select(id); });
    };
    addEntry(QStringLiteral("System Default"), !selected.has_value(), std::nullopt);
    if (!options.empty()) menu->addSeparator();
    for (const DeviceChoice& option : options)
        addEntry(recordingText(option.name), selected && *selected == option.id, option.id);
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [button, menu] { MenuPlacement::openNextTo(*menu, *button); });
    return button;
}

QWidget* microphoneBlock(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    auto* top = new QWidget();
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(12);
    topLayout->addWidget(label(QStringLiteral("Microphone"), palette));
    topLayout->addStretch(1);
    topLayout->addWidget(deviceControl(context, context.data.micMenuLabel(), context.data.micOptions,
                                       context.data.selectedMicID, context.actions.selectMic, "microphoneMenu"));
    return padded(column({top, micStatusLine(context)}, 9), QMargins(15, 12, 15, 12));
}

QWidget* cursorSwitch(const SettingsViewContext& context, const QString& title, bool on, std::function<void(bool)> set,
                      const char* objectName) {
    return row({label(title, context.palette)}, {toggle(on, std::move(set), context.palette, title, objectName)});
}

} // namespace

void showMicLevel(QWidget* tab, double level) {
    if (tab == nullptr) return;
    if (auto* signal = dynamic_cast<MicSignal*>(tab->findChild<QWidget*>(QStringLiteral("micSignal"))))
        signal->setLevel(level);
}

int litBars(double level) {
    int lit = 0;
    for (int bar = 0; bar < 12; ++bar)
        if (static_cast<double>(bar) / 12.0 < level) ++lit; // NaN compares false: no bar lit
    return lit;
}

QWidget* make(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    Preferences* pref = &context.pref;
    QWidget* resolution = row({label(QStringLiteral("Resolution"), palette)},
                              {SettingsControls::segmented(
                                  {QStringLiteral("Native"), QStringLiteral("1080p")},
                                  pref->resolution() == ResolutionPref::native ? 0 : 1, palette,
                                  [pref](size_t picked) {
                                      pref->setResolution(picked == 0 ? ResolutionPref::native : ResolutionPref::p1080);
                                  },
                                  "resolution")});
    QWidget* frameRate = row(
        {label(QStringLiteral("Frame rate"), palette)},
        {SettingsControls::segmented(
            {QStringLiteral("30"), QStringLiteral("60")}, pref->frameRate() == FrameRatePref::fps30 ? 0 : 1, palette,
            [pref](size_t picked) { pref->setFrameRate(picked == 0 ? FrameRatePref::fps30 : FrameRatePref::fps60); },
            "frameRate")});
    QWidget* note = padded(subLabel(QStringLiteral("Native captures at your display's full resolution; 1080p "
                                                   "downscales the capture. You can still choose the export size "
                                                   "(Native / 1080p / 720p) later in the editor."),
                                    palette),
                           QMargins(4, 8, 4, 0));
    auto* source = SettingsControls::popupButton(recordingText(context.data.sourceName), palette, "sourceButton");
    auto pickSource = context.actions.pickSource;
    QObject::connect(source, &QAbstractButton::clicked, source, [pickSource] { pickSource(); });
    QWidget* devices =
        group({row({label(QStringLiteral("Source"), palette)}, {source}), hair(palette), microphoneBlock(context),
               hair(palette),
               row({label(QStringLiteral("Camera"), palette)},
                   {deviceControl(context, context.data.cameraMenuLabel(), context.data.cameraOptions,
                                  context.data.selectedCameraID, context.actions.selectCamera, "cameraMenu")})},
              palette);
    QWidget* cursor = group({cursorSwitch(
                                 context, QStringLiteral("Show cursor"), pref->showCursor(),
                                 [pref](bool on) { pref->setShowCursor(on); }, "showCursorSwitch"),
                             hair(palette),
                             cursorSwitch(
                                 context, QStringLiteral("Highlight cursor clicks"), pref->highlightClicks(),
                                 [pref](bool on) { pref->setHighlightClicks(on); }, "highlightClicksSwitch")},
                            palette);
    return column({group({resolution, hair(palette), frameRate}, palette), note,
                   groupLabel(QStringLiteral("Defaults"), palette), devices,
                   groupLabel(QStringLiteral("Cursor"), palette), cursor},
                  0);
}

} // namespace App::SettingsRecordingTab
