#pragma once

// The content of the floating "Voiceover" panel: the microphone in use, a menu of the microphones offered while
// there are two or more (DevicePicker), the round record button whose face follows the take's phase, the clock and
// the status line, the live level meter, the input volume, the echo reduction and mute-project switches, the
// session's note, error and warning lines, and a one-line hint of what Space and Esc do in the phase shown.
//
// It keeps no state of its own: it shows the `VoiceoverPanelState` it was last given, changing its widgets in place,
// and every control calls one of its actions.
//
// Main thread only.

#include <QAbstractButton>
#include <QWidget>

#include "app/Common/PMPalette.h"
#include "app/Editor/Sound/VoiceoverPanelState.h"

#include <string>

class QLabel;
class QVBoxLayout;

namespace App {

class DevicePicker;
class RingedSlider;
class TogglePill;

class VoiceoverPanelView : public QWidget {
    Q_OBJECT

public:
    static constexpr int panelWidth = 300;
    static constexpr int inset = 16;

    VoiceoverPanelView(VoiceoverPanelState state, VoiceoverPanelActions actions, ColorScheme scheme,
                       QWidget* parent = nullptr);

    const VoiceoverPanelState& state() const { return state_; }
    void setState(VoiceoverPanelState state);

    // Whole tenths of a second: "%d:%02d.%d" of minutes (unbounded), seconds and tenths, rounded down.
    static std::string clock(double seconds);
    // The input volume as shown: the nearest whole number, halves upwards.
    static int volumeLabel(double percent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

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

    VoiceoverPanelState state_;
    VoiceoverPanelActions actions_;
    const PMPalette& palette_;
    DevicePicker* mic_ = nullptr;
    QLabel* disconnected_ = nullptr;
    RecordButton* record_ = nullptr;
    QLabel* clock_ = nullptr;
    QLabel* status_ = nullptr;
    Meter* meter_ = nullptr;
    QLabel* volume_ = nullptr;
    RingedSlider* slider_ = nullptr;
    TogglePill* echo_ = nullptr;
    TogglePill* mute_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* error_ = nullptr;
    QLabel* warning_ = nullptr;
    QLabel* footnote_ = nullptr;
};

} // namespace App
