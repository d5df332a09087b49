// The real-time factor of transcribing about a minute of speech on one core (extraction from AAC, recognition and
// all), against PocketSphinx's own command-line decoder on the same sound already at 16 kHz, in the same process
// and on the same core. Targets: our time at most 1.1 × the reference's, and a real-time factor of at most 0.3.
//   build/bench/SpeechTranscriptionBench
// The sound is spoken by espeak-ng into a temporary folder; needs espeak-ng, ffmpeg and pocketsphinx_continuous.

#include "Editor/Captions/SpeechEngines.h"
#include "Editor/Captions/Transcriber.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <sys/resource.h>

namespace {

const char* passage =
    "this is a test of the speech recognition system. the weather today is cold and windy with some rain in the "
    "afternoon. please open the file and save your work before you close the window. we recorded the meeting and "
    "shared the video with the team. the project starts next week and ends in the middle of the summer. turn left "
    "at the next street and walk two blocks to the station. the quick brown fox jumps over the lazy dog. she sells "
    "sea shells by the sea shore. one two three four five six seven eight nine ten. thank you for watching and see "
    "you next time. the captions are made on this computer and the sound never leaves it. a good plan today is "
    "better than a perfect plan tomorrow. we will meet again on friday morning to talk about the new design and the "
    "budget for the rest of the year.";

bool run(const QString& tool, const QStringList& arguments) {
    QProcess process;
    process.start(tool, arguments);
    return process.waitForFinished(600'000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Processor seconds used so far by this process and by its finished children: on a busy machine they count the
// work alone, where the wall clock also counts waiting for the core.
double processorSeconds() {
    auto seconds = [](const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; };
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) + seconds(children.ru_stime);
}

struct Timing {
    double wall = 1e300;
    double processor = 1e300;
};

template <typename Work>
Timing best(int rounds, Work work) {
    Timing timing;
    for (int i = 0; i < rounds; ++i) {
        auto begin = std::chrono::steady_clock::now();
        double processorBegin = processorSeconds();
        work();
        timing.processor = std::min(timing.processor, processorSeconds() - processorBegin);
        timing.wall =
            std::min(timing.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    return timing;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(0, &one);
    sched_setaffinity(0, sizeof(one), &one); // the reference decoder inherits the same core

    char pattern[] = "/tmp/pallimor-speech-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    std::filesystem::path folder(pattern);
    auto path = [&](const char* name) { return QString::fromStdString((folder / name).string()); };
    bool made = run("espeak-ng", {"-v", "en-us+klatt2", "-s", "120", "-w", path("spoken.wav"), passage}) &&
                run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", path("spoken.wav"), "-c:a", "aac", "-b:a", "128k",
                               path("speech.m4a")}) &&
                run("ffmpeg", {"-nostdin", "-v", "error", "-y", "-i", path("speech.m4a"), "-ar", "16000", "-ac", "1",
                               "-f", "s16le", path("reference.raw")});
    if (!made) {
        std::fprintf(stderr, "could not make the spoken fixture (espeak-ng, ffmpeg)\n");
        std::filesystem::remove_all(folder);
        return 1;
    }
    // Raw samples: the reference reads any file not named ".wav" as bare samples, and one that is by skipping 44
    // bytes, which would hand it ffmpeg's metadata chunk as sound.
    double seconds = double(std::filesystem::file_size(folder / "reference.raw")) / 2 / 16000;

    Editor::ModernEngine engine{QLocale(QLocale::English, QLocale::UnitedStates)};
    std::size_t words = 0;
    Timing ours = best(3, [&] {
        words = Editor::Transcriber::transcribe(folder / "speech.m4a", 0, "the bench", {}, {}, &engine).words.size();
    });
    Timing reference = best(3, [&] {
        if (!run("pocketsphinx_continuous", {"-infile", path("reference.raw"), "-logfn", "/dev/null"}))
            std::fprintf(stderr, "pocketsphinx_continuous failed or is not installed\n");
    });
    std::filesystem::remove_all(folder);

    std::printf("sound                 %.1f s, %zu words heard\n", seconds, words);
    std::printf("                          wall s   RTF    processor s   RTF\n");
    std::printf("ours                      %6.2f  %.3f     %6.2f     %.3f   (target RTF <= 0.3)\n", ours.wall,
                ours.wall / seconds, ours.processor, ours.processor / seconds);
    std::printf("pocketsphinx_continuous   %6.2f  %.3f     %6.2f     %.3f\n", reference.wall, reference.wall / seconds,
                reference.processor, reference.processor / seconds);
    std::printf("ratio ours/reference      %6.3f            %6.3f            (target <= 1.1)\n",
                ours.wall / reference.wall, ours.processor / reference.processor);
    return 0;
}
