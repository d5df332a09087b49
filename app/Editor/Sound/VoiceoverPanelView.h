#pragma once

// The content of the floating "Voiceover" panel: the microphone with its menu, the round record button whose face
// follows the session's phase, the clock and the status line, the live level meter, the input volume, the echo
// reduction and mute-project switches, the session's note, error and warning lines, and a one-line hint.
//
// It keeps no state of its own: every value it shows is the session's, read again on each change notice, and every
// control calls one session operation.
//
// Main thread only.

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "app/Common/PMPalette.h"

#include <string>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace App {

class TogglePill;
class VoiceoverSession;

class VoiceoverPanelView : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 300;
    static constexpr int inset = 16;

    VoiceoverPanelView(VoiceoverSession& session, ColorScheme scheme, QWidget* parent = nullptr);

    // Whole tenths of a second: "%d:%02d.%d" of minutes (unbounded), seconds and tenths, rounded down.
    static std::string clock(double seconds);
    // The input volume as shown: the nearest whole number, halves upwards.
    static int volumeLabel(double percent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class RecordButton;
    class Meter;

    void build();
    void addMicRow(QVBoxLayout* column);
    void addRecordRow(QVBoxLayout* column);
    void addVolumeRow(QVBoxLayout* column);
    void addSwitches(QVBoxLayout* column);
    TogglePill* addSwitchRow(QVBoxLayout* column, const char* name, const QString& title, const QString& subtitle,
                             bool on);
    void refresh();
    void rebuildMenu();

    QPointer<VoiceoverSession> session_;
    const PMPalette& palette_;
    QToolButton* mic_ = nullptr;
    QLabel* disconnected_ = nullptr;
    RecordButton* record_ = nullptr;
    QLabel* clock_ = nullptr;
    QLabel* status_ = nullptr;
    Meter* meter_ = nullptr;
    QLabel* volume_ = nullptr;
    QSlider* slider_ = nullptr;
    TogglePill* echo_ = nullptr;
    TogglePill* mute_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* footnote_ = nullptr;
};

} // namespace App
