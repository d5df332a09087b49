#include "app/Editor/Sound/VoiceoverSession.h"

#include "app/Editor/Sound/VoiceoverEditor.h"

#include <QPointer>

#include <algorithm>

namespace App {

VoiceoverSession::VoiceoverSession(std::shared_ptr<VoiceoverEditor> editor, QObject* parent)
    : QObject(parent), takeRun_(micChain_, std::move(editor)) {
    connect(&micList_, &VoiceoverMicList::changed, this, [this](bool otherDevices) {
        emit changed();
        if (otherDevices) micChain_.reload();
    });
    connect(&micChain_, &VoiceoverMicChain::changed, this, &VoiceoverSession::changed);
    connect(&takeRun_, &VoiceoverTakeRun::changed, this, &VoiceoverSession::changed);
}

VoiceoverSession::~VoiceoverSession() = default;

void VoiceoverSession::open() {
    if (micChain_.isOpen()) return;
    micChain_.open();
    micList_.open();
}

QCoro::Task<void> VoiceoverSession::close() {
    QPointer<VoiceoverSession> self(this);
    micChain_.close();
    micList_.close();
    auto ending = takeRun_.endBeforeClose();
    co_await std::move(ending);
    // Reopened meanwhile: the input stays for the panel shown again.
    if (!self || self->isOpen()) co_return;
    auto stopping = self->micChain_.stopInput();
    co_await std::move(stopping);
}

VoiceoverPanelState VoiceoverSession::panelState() const {
    VoiceoverPanelState state;
    state.phase = takeRun_.phase();
    state.status = takeRun_.status();
    state.warning = takeRun_.warning();
    state.micError = micChain_.micError();
    state.micNote = micChain_.micNote();
    state.level = micChain_.level();
    state.elapsed = takeRun_.elapsed();
    state.devices = micList_.devices();
    state.micName = micChain_.micName();
    const std::optional<std::string>& chosen = micChain_.settings().micID;
    // While no input runs the choice stands for the microphone in use.
    state.micInUse = micChain_.micID() ? micChain_.micID() : chosen;
    state.chosenMicDisconnected =
        chosen && std::none_of(state.devices.begin(), state.devices.end(),
                               [&](const MicLevelMonitor::MicDevice& device) { return device.id == *chosen; });
    state.inputVolume = micChain_.settings().inputVolume;
    state.echoReduction = micChain_.settings().echoReduction;
    state.muteProject = takeRun_.muteProject();
    return state;
}

VoiceoverPanelActions VoiceoverSession::panelActions() {
    QPointer<VoiceoverSession> self(this);
    VoiceoverPanelActions actions;
    actions.recordButton = [self] {
        if (self) self->takeRun_.recordButton();
    };
    actions.selectMic = [self](const std::string& deviceID) {
        if (self) self->micChain_.selectMic(deviceID);
    };
    actions.setEchoReduction = [self](bool on) {
        if (self) self->micChain_.setEchoReduction(on);
    };
    actions.setMuteProject = [self](bool mute) {
        if (self) self->takeRun_.setMuteProject(mute);
    };
    actions.setInputVolume = [self](double percent) {
        if (self) self->micChain_.setInputVolume(percent);
    };
    return actions;
}

} // namespace App
