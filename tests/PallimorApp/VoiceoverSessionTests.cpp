#include "app/Editor/Sound/VoiceoverEditor.h"
#include "app/Editor/Sound/VoiceoverLevel.h"
#include "app/Editor/Sound/VoiceoverPanelView.h"
#include "app/Editor/Sound/VoiceoverSession.h"
#include "app/Editor/Sound/VoiceoverTexts.h"

#include "tests/support/PulseTestSource.h"
#include "tests/support/PumpUntil.h"
#include "tests/support/TempDir.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

using App::VoiceoverLevel;
using App::VoiceoverMicChain;
using App::VoiceoverPanelView;
using App::VoiceoverSession;
using App::VoiceoverTakeRun;
using TestSupport::pumpUntil;
namespace VoiceoverTexts = App::VoiceoverTexts;
using Reason = CaptureEngine::VoiceoverStopReason;

namespace {

CaptureEngine::VoiceoverTakeResult take(Reason reason, float peakDB) { return {"/t/take.m4a", 2.0, peakDB, reason}; }

TEST(VoiceoverSession, ExplainsHowATakeEnded) {
    const std::string kept = " The take was kept.";
    const std::string silent = "No sound was heard. Check the microphone and the input volume.";
    struct Case {
        std::optional<CaptureEngine::VoiceoverTakeResult> result;
        bool saved;
        std::optional<std::string> warning;
    };
    const Case cases[] = {
        {std::nullopt, true, std::nullopt},
        {take(Reason::stopped(), -12), true, std::nullopt},
        {take(Reason::stopped(), -50), true, silent},
        {take(Reason::stopped(), -INFINITY), false, std::nullopt},
        {take(Reason::inputLost("“USB Mic” was disconnected."), -10), true,
         "Recording stopped: “USB Mic” was disconnected." + kept},
        {take(Reason::writerFailed("disk I/O"), -10), false,
         std::string("Recording stopped because the file couldn't be written (disk I/O).")},
        {take(Reason::diskFull(), -60), true,
         "Recording stopped because the disk is almost full." + kept + " Free some space before the next take.\n" +
             silent},
    };
    for (const auto& c : cases) EXPECT_EQ(VoiceoverTexts::explain(c.result, c.saved), c.warning);
}

TEST(VoiceoverSession, EchoNoteMeterAndClock) {
    EXPECT_EQ(VoiceoverTexts::echoNote(false, false, "Desk Mic", "Studio Mic"), std::nullopt);
    EXPECT_EQ(VoiceoverTexts::echoNote(true, true, "Desk Mic", "Studio Mic"), std::nullopt);
    EXPECT_EQ(VoiceoverTexts::echoNote(true, false, "Desk Mic", "Studio Mic"),
              "Echo reduction works only with this computer's default microphone (Studio Mic), so “Desk Mic” records "
              "without it. Use headphones, or choose “Studio Mic”.");
    EXPECT_EQ(VoiceoverTexts::echoNote(true, false, "Desk Mic", std::nullopt),
              "Echo reduction works only with this computer's default microphone, so “Desk Mic” records without it. "
              "Use headphones, or choose the default microphone.");

    struct Heard {
        float peak;
        double level;
        bool changed;
    };
    VoiceoverLevel level;
    for (const auto& c : {Heard{0.005f, 0, false}, Heard{NAN, 0, false}, Heard{0.1f, 25.0 / 35, true},
                          Heard{0.1f, 25.0 / 35, false}, Heard{1.0f, 1, true}, Heard{0, 0.82, true}}) {
        EXPECT_EQ(level.hear(c.peak), c.changed) << c.peak;
        EXPECT_NEAR(level.value(), c.level, 1e-6) << c.peak;
    }
    int buffers = 0;
    while (level.hear(0)) ++buffers;
    EXPECT_EQ(level.value(), 0) << "silence ends the fall, after " << buffers << " buffers";

    struct Clock {
        double seconds;
        const char* text;
    };
    for (const auto& c : {Clock{0, "0:00.0"}, Clock{61.25, "1:01.2"}, Clock{3600, "60:00.0"}, Clock{59.96, "0:59.9"},
                          Clock{3599.99, "59:59.9"}, Clock{-1, "0:00.0"}, Clock{NAN, "0:00.0"}})
        EXPECT_EQ(VoiceoverPanelView::clock(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(VoiceoverPanelView::volumeLabel(49.5), 50);
    EXPECT_EQ(VoiceoverPanelView::volumeLabel(100), 100);
    EXPECT_EQ(VoiceoverPanelView::volumeLabel(0), 0);
}

// A project that plans its takes in a folder of its own (or plans none, or fails to), and whose commits of a take
// wait, while `holdCommits` is set, until `releaseCommits`.
class FakeEditor : public App::VoiceoverEditor {
public:
    enum class Plans { take, none, failing };

    explicit FakeEditor(std::filesystem::path folder) : folder_(std::move(folder)) { release_.setSingleShot(true); }

    Plans plans = Plans::take;
    bool holdCommits = false;
    bool commitAsked = false;
    bool committed = false;
    void releaseCommits() { release_.start(0); }

    bool exists() const override { return true; }
    bool ready() const override { return true; }
    void setLocked(bool) override {}
    std::optional<Editor::VoiceoverTakePlan> planTake() override {
        if (plans == Plans::none) return std::nullopt;
        if (plans == Plans::failing) throw std::runtime_error("the project has no room for a take");
        return Editor::VoiceoverTakePlan{"0000000a",           "Voiceover 1",           0,
                                         folder_ / "take.m4a", folder_ / "take.marker", "{}"};
    }
    void beginTake(double, bool) override {}
    void advanceTake(double, const std::vector<float>&) override {}
    void endTake() override {}
    QCoro::Task<std::optional<Editor::EditorAudioClip>> commitTake(Editor::VoiceoverTakePlan) override {
        commitAsked = true;
        if (holdCommits) {
            auto released = qCoro(&release_, &QTimer::timeout);
            co_await std::move(released);
        }
        committed = true;
        co_return std::nullopt;
    }
    void seek(double) override {}

private:
    std::filesystem::path folder_;
    QTimer release_;
};

// A session open on a microphone of the test's own, its input running.
struct OpenSession {
    TestSupport::PulseTestSource microphone;
    TestSupport::TempDir folder;
    std::shared_ptr<FakeEditor> editor = std::make_shared<FakeEditor>(folder.path());
    VoiceoverSession session{editor};

    OpenSession() {
        session.micChain().selectMic(microphone.id());
        session.open();
    }
    ~OpenSession() {
        editor->releaseCommits();
        pumpUntil(ended(session.close()), deadlineMs);
    }

    static constexpr int deadlineMs = 20'000;

    // Whether the task has ended, as the event loop turns.
    static std::function<bool()> ended(QCoro::Task<void> task) {
        auto done = std::make_shared<bool>(false);
        [](QCoro::Task<void> task, std::shared_ptr<bool> done) -> QCoro::Task<void> {
            co_await std::move(task);
            *done = true;
        }(std::move(task), done);
        return [done] { return *done; };
    }
};

using Kind = App::VoiceoverPhase::Kind;

TEST(VoiceoverSessionEnv, ARestartAskedForDuringATakeHappensOnceThePhaseIsIdle) {
    OpenSession open;
    VoiceoverMicChain& microphone = open.session.micChain();
    VoiceoverTakeRun& take = open.session.takeRun();
    ASSERT_TRUE(pumpUntil([&] { return microphone.hasInput(); }, OpenSession::deadlineMs));
    struct Case {
        const char* name;
        FakeEditor::Plans plans;
        // Ends the countdown (or the take) once the restart has been asked for; the countdown may run out instead.
        std::function<void()> end;
    };
    const Case cases[] = {
        {"cancelled", FakeEditor::Plans::take, [&] { take.recordButton(); }},
        {"no plan", FakeEditor::Plans::none, [] {}},
        {"failed begin", FakeEditor::Plans::failing, [] {}},
        {"finished take", FakeEditor::Plans::take,
         [&] {
             ASSERT_TRUE(pumpUntil([&] { return take.phase().kind == Kind::recording; }, OpenSession::deadlineMs));
             take.recordButton();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open.editor->plans = c.plans;
        ASSERT_TRUE(pumpUntil([&] { return microphone.hasInput(); }, OpenSession::deadlineMs));
        take.recordButton();
        ASSERT_EQ(take.phase().kind, Kind::countdown);
        const auto before = microphone.recorder();
        QSignalSpy idle(&microphone, &VoiceoverMicChain::micChainIdle);
        microphone.reload();
        ASSERT_TRUE(pumpUntil([&] { return idle.count() > 0; }, OpenSession::deadlineMs));
        EXPECT_EQ(microphone.recorder(), before) << "the input is not restarted under a take";
        c.end();
        EXPECT_TRUE(pumpUntil(
            [&] { return take.phase().kind == Kind::idle && microphone.hasInput() && microphone.recorder() != before; },
            OpenSession::deadlineMs))
            << "the input restarts once the phase is idle";
    }
}

TEST(VoiceoverSessionEnv, ReopenedWhileClosingKeepsTheNewInput) {
    OpenSession open;
    VoiceoverMicChain& microphone = open.session.micChain();
    ASSERT_TRUE(pumpUntil([&] { return microphone.hasInput(); }, OpenSession::deadlineMs));
    // A restart under way, which the close waits for, and which serves the reopening too.
    microphone.reload();
    EXPECT_FALSE(microphone.hasInput()) << "an input being stopped is not one to count in on";
    auto closed = OpenSession::ended(open.session.close());
    open.session.open();
    microphone.reload();
    ASSERT_TRUE(pumpUntil(closed, OpenSession::deadlineMs));
    EXPECT_TRUE(open.session.isOpen());
    EXPECT_TRUE(pumpUntil([&] { return microphone.hasInput(); }, OpenSession::deadlineMs)) << "the input runs";
}

TEST(VoiceoverSessionEnv, ASecondCloseWaitsForTheTakeBeingSaved) {
    OpenSession open;
    VoiceoverMicChain& microphone = open.session.micChain();
    VoiceoverTakeRun& take = open.session.takeRun();
    ASSERT_TRUE(pumpUntil([&] { return microphone.hasInput(); }, OpenSession::deadlineMs));
    open.editor->holdCommits = true;
    take.recordButton();
    ASSERT_TRUE(pumpUntil([&] { return take.phase().kind == Kind::recording; }, OpenSession::deadlineMs));
    take.recordButton();
    ASSERT_TRUE(pumpUntil([&] { return open.editor->commitAsked; }, OpenSession::deadlineMs));

    auto first = OpenSession::ended(open.session.close());
    auto second = OpenSession::ended(open.session.close());
    EXPECT_FALSE(second()) << "the second close waits too";
    open.editor->releaseCommits();
    ASSERT_TRUE(pumpUntil([&] { return first() && second(); }, OpenSession::deadlineMs));
    EXPECT_TRUE(open.editor->committed);
}

} // namespace
