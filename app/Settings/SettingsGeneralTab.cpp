#include "app/Settings/SettingsGeneralTab.h"

#include "app/Common/PMFont.h"
#include "app/Settings/SettingsCards.h"
#include "app/Settings/SettingsViewContext.h"
#include "app/Settings/ShortcutRecorder.h"
#include "app/System/RecordShortcut.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace App::SettingsGeneralTab {

namespace {

using namespace SettingsCards;

QString generalText(const std::string& text) { return QString::fromStdString(text); }

// The still chip that stands in for the recorder in images.
QWidget* shortcutChip(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    bool conflict = context.data.shortcutConflict;
    ButtonLook look;
    look.font = PMFont::make(13, QFont::Normal, true);
    look.textColor = conflict ? palette.text3 : palette.text;
    look.padding = QMargins(12, 5, 12, 5);
    look.radius = 7;
    look.fill = palette.surface;
    look.stroke = conflict ? palette.warning : palette.border;
    return new PaintedButton(generalText(context.data.shortcutText), look, "shortcutChip");
}

QWidget* shortcutField(const SettingsViewContext& context) {
    if (!context.liveRecorder || context.shortcuts == nullptr) return shortcutChip(context);
    auto changed = context.actions.shortcutChanged;
    return new ShortcutRecorder(*context.shortcuts, RecordShortcut::name, context.palette,
                                [changed](std::optional<QKeySequence> shortcut) { changed(shortcut); });
}

QWidget* conflictNote(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    auto* note = new QWidget();
    note->setObjectName(QStringLiteral("conflictNote"));
    auto* layout = new QHBoxLayout(note);
    layout->setContentsMargins(15, 0, 15, 13);
    layout->setSpacing(8);
    auto* icon = new SettingsControls::Symbol("exclamationmark.triangle", 12, palette.warning);
    layout->addWidget(icon, 0, Qt::AlignTop);
    QString message = generalText(context.data.conflictCombo) +
                      QStringLiteral(" is taken by another app, so it isn't bound yet. Try a free combo:");
    QLabel* text = SettingsControls::text(message, PMFont::make(12), palette.warning, true);
    text->setObjectName(QStringLiteral("conflictText"));
    layout->addWidget(text, 1, Qt::AlignTop);
    ButtonLook look;
    look.font = PMFont::make(11.5, QFont::DemiBold, true);
    look.textColor = palette.text;
    look.padding = QMargins(9, 3, 9, 3);
    look.radius = 6;
    look.fill = palette.surface;
    look.stroke = palette.border;
    auto* chip = new PaintedButton(generalText(context.data.suggestedCombo), look, "suggestedCombo");
    auto apply = context.actions.applySuggestedCombo;
    QObject::connect(chip, &QAbstractButton::clicked, chip, [apply] { apply(); });
    layout->addWidget(chip, 0, Qt::AlignTop);
    return note;
}

// Why the last change of the launch switch was refused; hidden while there is nothing to say.
QWidget* launchRefusalNote(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    auto* note = new QWidget();
    note->setObjectName(QStringLiteral("launchAtLoginRefusal"));
    auto* layout = new QHBoxLayout(note);
    layout->setContentsMargins(15, 0, 15, 13);
    layout->setSpacing(8);
    layout->addWidget(new SettingsControls::Symbol("exclamationmark.triangle", 12, palette.warning), 0, Qt::AlignTop);
    QLabel* text = SettingsControls::text(QString(), PMFont::make(12), palette.warning, true);
    text->setObjectName(QStringLiteral("launchAtLoginRefusalText"));
    layout->addWidget(text, 1, Qt::AlignTop);
    showLaunchRefusal(*note, context.data.launchAtLoginRefusal);
    return note;
}

QWidget* autoCopyControl(const SettingsViewContext& context) {
    if (context.data.signedIn) {
        Preferences* pref = &context.pref;
        return toggle(
            pref->autoCopyLink(), [pref](bool on) { pref->setAutoCopyLink(on); }, context.palette,
            QStringLiteral("Auto-copy link after upload"), "autoCopyLinkSwitch");
    }
    ButtonLook look;
    look.font = PMFont::make(12.5, QFont::DemiBold);
    look.textColor = context.palette.accentText;
    auto* button = new PaintedButton(QStringLiteral("Sign in to enable"), look, "signInForAutoCopy");
    auto signIn = context.actions.signInForAutoCopy;
    QObject::connect(button, &QAbstractButton::clicked, button, [signIn] { signIn(); });
    return button;
}

QWidget* folderRow(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    auto* place = new QWidget();
    auto* layout = new QHBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SettingsControls::Symbol("folder", 13, palette.text2), 0, Qt::AlignVCenter);
    QLabel* path = SettingsControls::text(generalText(context.data.recordingsPath),
                                          PMFont::make(13, QFont::Normal, true), palette.text2, true);
    path->setObjectName(QStringLiteral("recordingsPath"));
    layout->addWidget(path, 1);
    place->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return row({place}, {smallButton(QStringLiteral("Change\u2026"), context.actions.changeSaveLocation, palette,
                                     "changeSaveLocation")});
}

} // namespace

QWidget* shortcutRow(const SettingsViewContext& context) {
    std::vector<QWidget*> parts = {
        row({label(QStringLiteral("Global shortcut"), context.palette)}, {shortcutField(context)})};
    if (context.data.shortcutConflict) parts.push_back(conflictNote(context));
    return column(parts, 0);
}

void showLaunchRefusal(QWidget& content, const std::string& refusal) {
    auto* note = content.objectName() == QStringLiteral("launchAtLoginRefusal")
                     ? &content
                     : content.findChild<QWidget*>(QStringLiteral("launchAtLoginRefusal"));
    if (note == nullptr) return;
    if (auto* text = note->findChild<QLabel*>(QStringLiteral("launchAtLoginRefusalText")))
        text->setText(QString::fromStdString(refusal));
    note->setVisible(!refusal.empty());
}

QWidget* make(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    Preferences* pref = &context.pref;
    auto setLaunch = context.setLaunchAtLogin;
    QWidget* launch = column({row({label(QStringLiteral("Launch at login"), palette)},
                                  {toggle(
                                      context.launchAtLogin, [setLaunch](bool on) { setLaunch(on); }, palette,
                                      QStringLiteral("Launch at login"), "launchAtLoginSwitch")}),
                              launchRefusalNote(context)},
                             0);
    std::optional<size_t> countdown = pref->countdown() == CountdownPref::threeSeconds ? 1 : 0;
    QWidget* countdownRow =
        row({label(QStringLiteral("Countdown before recording"), palette)},
            {SettingsControls::segmented(
                {QStringLiteral("Off"), QStringLiteral("3s")}, countdown, palette,
                [pref](size_t picked) {
                    pref->setCountdown(picked == 1 ? CountdownPref::threeSeconds : CountdownPref::off);
                },
                "countdown")});
    QString autoCopyLine = context.data.signedIn
                               ? QStringLiteral("The link is on your clipboard the instant you stop")
                               : QStringLiteral("Links need an account \u2014 local recordings just save to a file");
    QWidget* autoCopy = row(
        {column({label(QStringLiteral("Auto-copy link after upload"), palette), subLabel(autoCopyLine, palette)}, 2)},
        {autoCopyControl(context)});
    QWidget* first = group(
        {launch, hair(palette), shortcutRow(context), hair(palette), countdownRow, hair(palette), autoCopy}, palette);
    return column({first, groupLabel(QStringLiteral("Where recordings are saved"), palette),
                   group({folderRow(context)}, palette)},
                  0);
}

} // namespace App::SettingsGeneralTab
