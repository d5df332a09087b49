// A voiceover take recorded by a process of its own, so a test can stop it cleanly or kill it part-way.
//
//   pallimor-test-voiceover-take <input device> <sound file> <marker file> <marker bytes> <seconds>
//
// Records from the input into the sound file after writing the marker, as the voiceover panel has the recorder do.
// With seconds above 0 it stops once the take holds that much sound and prints "duration <seconds of the take>";
// with 0 it prints "recording" once the take holds two seconds and goes on until it is killed.

#include "CaptureEngine/Voiceover/VoiceoverMic.h"
#include "CaptureEngine/Voiceover/VoiceoverRecorder.h"
#include "tests/support/BlockOn.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

using namespace CaptureEngine;

namespace {

bool pumpUntilHeld(const VoiceoverRecorder& recorder, double seconds) {
    QDeadlineTimer deadline(60'000);
    while (recorder.takeDuration() < seconds) {
        if (deadline.hasExpired() || !recorder.isRecordingTake()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s device file marker marker-bytes seconds\n", argv[0]);
        return 2;
    }
    // Numbers cross the process boundary in the C form, whatever the locale says.
    double seconds = 0;
    std::from_chars(argv[5], argv[5] + std::strlen(argv[5]), seconds);
    try {
        auto mic = std::make_shared<VoiceoverMic>(std::string(argv[1]), false);
        VoiceoverRecorder recorder(mic, 2'000'000, VoiceoverRecorder::volumeFreeBytes);
        recorder.startInput();
        recorder.beginTake(argv[2], argv[3], argv[4]);
        if (!pumpUntilHeld(recorder, seconds > 0 ? seconds : 2.0)) {
            std::fprintf(stderr, "the take did not run\n");
            return 1;
        }
        if (seconds <= 0) {
            std::printf("recording\n");
            std::fflush(stdout);
            while (true) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 1000);
        }
        auto result = TestSupport::blockOn(recorder.stopInput());
        if (!result) return 1;
        char text[32];
        auto written = std::to_chars(text, text + sizeof text, result->duration);
        std::printf("duration %.*s\n", int(written.ptr - text), text);
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
