#pragma once

// The model behind the editor's voiceover panel, in three parts it owns and wires together:
//
// - `VoiceoverMicList`: the microphones offered, watched while the panel is open.
// - `VoiceoverMicChain`: the microphone input, kept running for the meter and restarted one restart at a time
//   when the microphone, echo reduction or the devices change.
// - `VoiceoverTakeRun`: the countdown, the take and its handing to the editor, through `VoiceoverEditor`.
//
// It tells the panel what to show (`panelState`, announced on `changed`) and what its controls do (`panelActions`).
// Closing saves a take that is recording — and waits for one that is already being saved — before it stops the
// input, so closing the editor window never loses the take the user just stopped.
//
// Main thread only.

#include <QObject>

#include "app/Editor/Sound/VoiceoverMicChain.h"
#include "app/Editor/Sound/VoiceoverMicList.h"
#include "app/Editor/Sound/VoiceoverPanelState.h"
#include "app/Editor/Sound/VoiceoverTakeRun.h"

#include <QCoroTask>

#include <memory>

namespace App {

class VoiceoverEditor;

class VoiceoverSession : public QObject {
    Q_OBJECT

public:
    explicit VoiceoverSession(std::shared_ptr<VoiceoverEditor> editor, QObject* parent = nullptr);
    ~VoiceoverSession() override;

    VoiceoverMicList& micList() { return micList_; }
    VoiceoverMicChain& micChain() { return micChain_; }
    VoiceoverTakeRun& takeRun() { return takeRun_; }
    bool isOpen() const { return micChain_.isOpen(); }

    // Lists the microphones, watches them and starts the input; nothing when already open.
    void open();
    // Cancels a countdown, saves a take that records or is being saved, then stops the input. Called again (the
    // window closing after its panel), it ends no sooner than the take's commit; an `open` meanwhile keeps the input.
    QCoro::Task<void> close();

    VoiceoverPanelState panelState() const;
    VoiceoverPanelActions panelActions();

signals:
    // Something the panel shows changed.
    void changed();

private:
    VoiceoverMicList micList_;
    VoiceoverMicChain micChain_;
    // Made after the chain it records from, and gone before it.
    VoiceoverTakeRun takeRun_;
};

} // namespace App
