// Editing by transcript on the coordinator: deleting words cuts their span and the silence around them in one undo
// step, removed words come back, words are retyped, and each speaker is named.

#include "Editor/Coordinator/EditorCoordinator.h"
#include "tests/Editor/CaptionTestSupport.h"
#include "tests/Editor/TakeTestMedia.h"

#include <gtest/gtest.h>

using namespace Editor;
using Track = TimelineTranscriptTrack;

namespace {

class EditorCoordinatorTranscript : public ::testing::Test {
protected:
    EditorCoordinatorTranscript() {
        coordinator.timeline().driver().setTranscript(CaptionTest::transcript({{0.0, 0.5, "One"},
                                                                               {2.0, 2.5, "two"},
                                                                               {2.5625, 3.0, "three"},
                                                                               {3.0, 3.25, "four"},
                                                                               {3.25, 3.5, "five"},
                                                                               {5.0, 5.5, "six."}},
                                                                              "primary", Track::mic));
    }

    TakeTestMedia::Project project;
    EditorCoordinator& coordinator = project.coordinator;

    std::vector<std::string> heardWords() const {
        std::vector<std::string> words;
        for (const auto& paragraph : coordinator.captions().transcriptParagraphs())
            for (const auto& item : paragraph.items)
                if (const auto* word = std::get_if<TranscriptWordItem>(&item.value)) words.push_back(word->text);
        return words;
    }
    std::optional<TranscriptRemovedItem> firstRemoved() const {
        for (const auto& paragraph : coordinator.captions().transcriptParagraphs())
            for (const auto& item : paragraph.items)
                if (const auto* removed = std::get_if<TranscriptRemovedItem>(&item.value)) return *removed;
        return std::nullopt;
    }
};

} // namespace

TEST_F(EditorCoordinatorTranscript, DeletingTwoWordsCutsThemAndTheirSilenceInOneStep) {
    auto paragraphs = coordinator.captions().transcriptParagraphs();
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(coordinator.captions().transcriptSpeaker(paragraphs[0]), "You");
    TranscriptSpan cut = coordinator.captions().transcriptCut({3.0, 3.5}, paragraphs);
    EXPECT_NEAR(cut.lower, 3.0, 1e-9);
    EXPECT_NEAR(cut.upper, 4.7, 1e-9) << "0.3 s of silence stays before the next word";
    TimelineEditSnapshot before = project.snapshot();
    double length = coordinator.timeline().outputDuration();

    coordinator.captions().deleteTranscriptSelection({3.0, 3.5}, paragraphs);
    EXPECT_NEAR(coordinator.timeline().outputDuration(), length - 1.7, 0.002);
    EXPECT_EQ(heardWords(), (std::vector<std::string>{"One", "two", "three", "six."}));

    coordinator.timeline().driver().undo();
    EXPECT_EQ(project.snapshot(), before) << "one undo step";
    EXPECT_FALSE(coordinator.timeline().driver().canUndo());
}

TEST_F(EditorCoordinatorTranscript, RemovedWordsComeBack) {
    coordinator.captions().deleteTranscriptSelection({3.0, 3.5}, coordinator.captions().transcriptParagraphs());
    auto removed = firstRemoved();
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->texts, (std::vector<std::string>{"four", "five"}));
    EXPECT_EQ(coordinator.captions().restoreRefusal(*removed), std::nullopt);

    coordinator.captions().restore(*removed);
    EXPECT_EQ(heardWords(), (std::vector<std::string>{"One", "two", "three", "four", "five", "six."}));
    EXPECT_EQ(coordinator.captions().restoreRefusal(*removed), "Those words already play.");
    coordinator.timeline().driver().undo();
    EXPECT_EQ(heardWords(), (std::vector<std::string>{"One", "two", "three", "six."})) << "one undo step";

    TranscriptRemovedItem stale = *removed;
    stale.transcript = 5;
    EXPECT_EQ(coordinator.captions().restoreRefusal(stale), "Nothing to restore.");
    TimelineEditSnapshot now = project.snapshot();
    coordinator.captions().restore(stale);
    EXPECT_EQ(project.snapshot(), now);
}

TEST_F(EditorCoordinatorTranscript, SilenceAloneOrNothingCutsNothing) {
    auto paragraphs = coordinator.captions().transcriptParagraphs();
    TimelineEditSnapshot before = project.snapshot();
    coordinator.captions().deleteTranscriptSelection({3.625, 3.875}, paragraphs);
    coordinator.captions().deleteTranscriptSelection({NAN, 4.0}, paragraphs);
    EXPECT_EQ(project.snapshot(), before);
    EXPECT_FALSE(coordinator.timeline().driver().canUndo());

    EditorCoordinator empty;
    EXPECT_EQ(empty.captions().transcript({"primary"}), EditorCoordinator::TranscriptView());
    empty.captions().deleteTranscriptSelection({0, 1}, paragraphs);
    EXPECT_FALSE(empty.timeline().driver().canUndo());
}

TEST_F(EditorCoordinatorTranscript, AWordIsRetypedWithoutTheSpaceAroundIt) {
    coordinator.captions().fixTranscriptWord(0, 1, " \n\t ");
    EXPECT_FALSE(coordinator.timeline().driver().canUndo()) << "white space alone changes nothing";
    coordinator.captions().fixTranscriptWord(0, 1, "  too\n");
    EXPECT_EQ(heardWords()[1], "too");
    coordinator.captions().fixTranscriptWord(0, 1, "two, too");
    EXPECT_EQ(heardWords(), (std::vector<std::string>{"One", "two,", "too", "three", "four", "five", "six."}));
    coordinator.timeline().driver().undo();
    EXPECT_EQ(heardWords()[1], "too");
}

TEST_F(EditorCoordinatorTranscript, MutedSpeakersAreNamedOnce) {
    EXPECT_TRUE(coordinator.hasTranscripts());
    coordinator.timeline().driver().setTranscript(
        CaptionTest::transcript({{1.0, 1.2, "beep"}}, "primary", Track::system));
    coordinator.timeline().driver().send(TimelineEditEvent::SetRowMuted{TimelineMuteRow::clips, true});
    EXPECT_EQ(coordinator.captions().transcript({}).muted, (std::vector<std::string>{"You", "Computer audio"}));
}
