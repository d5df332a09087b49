#include "app/Settings/SettingsUpdatesTab.h"

#include "app/Common/PMFont.h"
#include "app/Common/SpinnerRing.h"
#include "app/Settings/SettingsCards.h"
#include "app/Settings/SettingsViewContext.h"
#include "app/Updates/AppVersion.h"
#include "app/Updates/UpdaterStatus.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace App::SettingsUpdatesTab {

namespace {

using namespace SettingsCards;

QString updateText(const std::string& text) { return QString::fromStdString(text); }

class DownloadBar : public QWidget {
public:
    DownloadBar(double fraction, const PMPalette& palette) : palette_(palette) {
        setObjectName(QStringLiteral("downloadBar"));
        setFixedHeight(7);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        clamped_ = !(fraction < 1) ? 1 : (fraction >= 0 ? fraction : 0); // not a number fills the bar
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 3.5, 3.5);
        painter.fillPath(track, palette_.s3);
        if (clamped_ <= 0) return;
        QPainterPath fill;
        fill.addRoundedRect(QRectF(0, 0, clamped_ * width(), height()), 3.5, 3.5);
        painter.fillPath(fill, palette_.accent);
    }

private:
    double clamped_ = 0;
    const PMPalette& palette_;
};

QWidget* titled(const QString& title, const QString& line, const PMPalette& palette) {
    QWidget* heading = label(title, palette);
    heading->setObjectName(QStringLiteral("updateTitle"));
    QWidget* detail = subLabel(line, palette);
    detail->setObjectName(QStringLiteral("updateLine"));
    return column({heading, detail}, 2);
}

QWidget* upToDateRow(const SettingsViewContext& context, const std::string& version, const std::string& lastChecked) {
    return row(
        {titled(QStringLiteral("Pallimor ") + updateText(version),
                QStringLiteral("You're up to date \u00B7 last checked ") + updateText(lastChecked), context.palette)},
        {smallButton(QStringLiteral("Check for updates"), context.actions.checkForUpdates, context.palette,
                     "checkForUpdates")});
}

// A build without an update feed never checks: its updates arrive with the system's packages.
QWidget* packageManagerRow(const SettingsViewContext& context) {
    return row({titled(QStringLiteral("Pallimor ") + updateText(appVersion()),
                       QStringLiteral("Updates come from your system's package manager"), context.palette)},
               {});
}

QWidget* availableRow(const SettingsViewContext& context, const UpdaterStatus::Available& available) {
    const PMPalette& palette = context.palette;
    auto* heading = new QWidget();
    auto* headingLayout = new QHBoxLayout(heading);
    headingLayout->setContentsMargins(0, 0, 0, 0);
    headingLayout->setSpacing(0);
    QWidget* title =
        label(QStringLiteral("Version ") + updateText(available.newVersion) + QStringLiteral(" is available"), palette);
    title->setObjectName(QStringLiteral("updateTitle"));
    headingLayout->addWidget(title);
    headingLayout->addSpacing(6);
    ButtonLook badge;
    badge.font = PMFont::make(10, QFont::Bold);
    badge.textColor = palette.onAccent;
    badge.padding = QMargins(6, 1, 6, 1);
    badge.radius = 5;
    badge.fill = palette.accent;
    auto* newBadge = new PaintedButton(QStringLiteral("New"), badge, "newBadge");
    newBadge->setFocusPolicy(Qt::NoFocus);
    newBadge->setCursor(Qt::ArrowCursor);
    headingLayout->addWidget(newBadge, 0, Qt::AlignVCenter);
    headingLayout->addStretch(1);
    QWidget* line = subLabel(QStringLiteral("You're on ") + updateText(available.currentVersion) +
                                 QStringLiteral(" \u00B7 ") + updateText(available.notes),
                             palette);
    line->setObjectName(QStringLiteral("updateLine"));
    std::vector<QWidget*> lines = {heading, line};
    if (!context.data.stagedInstallCommand.empty()) {
        QLabel* command = SettingsControls::text(QStringLiteral("Downloaded and verified. To install, run: ") +
                                                     updateText(context.data.stagedInstallCommand),
                                                 PMFont::make(12, QFont::Normal, true), palette.text2, true);
        command->setObjectName(QStringLiteral("stagedInstallCommand"));
        command->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines.push_back(command);
    }
    return row({column(lines, 2)}, {smallButtonAccent(QStringLiteral("Download and verify"),
                                                      context.actions.installOnQuit, palette, "installOnQuit")});
}

QWidget* downloadingRow(const SettingsViewContext& context, const UpdaterStatus& status,
                        const UpdaterStatus::Downloading& downloading) {
    const PMPalette& palette = context.palette;
    auto* top = new QWidget();
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* title = label(QStringLiteral("Downloading ") + updateText(downloading.version) + QChar(0x2026), palette);
    title->setObjectName(QStringLiteral("updateTitle"));
    topLayout->addWidget(title);
    topLayout->addStretch(1);
    QLabel* percent = SettingsControls::text(updateText(status.downloadPercentLabel().value_or("")),
                                             PMFont::make(12.5, QFont::Normal, true), palette.text2);
    percent->setObjectName(QStringLiteral("downloadPercent"));
    topLayout->addWidget(percent);
    QWidget* bar = padded(new DownloadBar(downloading.fraction, palette), QMargins(0, 10, 0, 10));
    return padded(
        column(
            {top, bar,
             subLabel(QStringLiteral(
                          "Checked against its signature, then kept ready \u2014 you install it, never mid-recording"),
                      palette)},
            0),
        QMargins(15, 12, 15, 12));
}

class FailedIcon : public QWidget {
public:
    explicit FailedIcon(const PMPalette& palette) : palette_(palette) {
        setFixedSize(30, 30);
        auto* symbol = new SettingsControls::Symbol("arrow.triangle.2.circlepath", 13, palette.text2, this);
        symbol->move((30 - symbol->width()) / 2, (30 - symbol->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(palette_.surface);
        painter.setPen(QPen(palette_.border, 1));
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    const PMPalette& palette_;
};

QWidget* failedRow(const SettingsViewContext& context, const UpdaterStatus::CheckFailed& failed) {
    const PMPalette& palette = context.palette;
    return row({new FailedIcon(palette),
                titled(QStringLiteral("Couldn't check for updates"),
                       QStringLiteral("You're still on ") + updateText(failed.currentVersion) +
                           QStringLiteral(" and it works fine \u2014 this is just the check. Trying again is safe."),
                       palette)},
               {smallButton(QStringLiteral("Retry"), context.actions.retryUpdateCheck, palette, "retryUpdateCheck")});
}

QWidget* currentRow(const SettingsViewContext& context) {
    const UpdaterStatus& status = context.data.updateStatus;
    if (context.data.isChecking) {
        auto* spinner = new SpinnerRing(context.palette);
        spinner->setObjectName(QStringLiteral("checkingSpinner"));
        return row({spinner, label(QStringLiteral("Checking for updates\u2026"), context.palette)}, {});
    }
    if (const auto* upToDate = status.as<UpdaterStatus::UpToDate>())
        return upToDateRow(context, upToDate->version, upToDate->lastChecked);
    if (const auto* available = status.as<UpdaterStatus::Available>()) return availableRow(context, *available);
    if (const auto* downloading = status.as<UpdaterStatus::Downloading>())
        return downloadingRow(context, status, *downloading);
    if (const auto* failed = status.as<UpdaterStatus::CheckFailed>()) return failedRow(context, *failed);
    return packageManagerRow(context);
}

} // namespace

QWidget* statusRow(const SettingsViewContext& context) {
    QWidget* status = currentRow(context);
    status->setObjectName(QStringLiteral("updateStatusRow"));
    return status;
}

QWidget* make(const SettingsViewContext& context) {
    const PMPalette& palette = context.palette;
    Preferences* pref = &context.pref;
    QWidget* status = statusRow(context);
    QWidget* autoCheck = row({label(QStringLiteral("Automatically check for updates"), palette)},
                             {toggle(
                                 pref->autoCheckUpdates(), [pref](bool on) { pref->setAutoCheckUpdates(on); }, palette,
                                 QStringLiteral("Automatically check for updates"), "autoCheckUpdatesSwitch")});
    QWidget* background =
        row({column({label(QStringLiteral("Download updates in the background"), palette),
                     subLabel(QStringLiteral("Kept verified, with the command that installs them"), palette)},
                    2)},
            {toggle(
                pref->downloadUpdatesInBackground(), [pref](bool on) { pref->setDownloadUpdatesInBackground(on); },
                palette, QStringLiteral("Download updates in the background"), "downloadUpdatesSwitch")});
    return group({status, hair(palette), autoCheck, hair(palette), background}, palette);
}

} // namespace App::SettingsUpdatesTab
