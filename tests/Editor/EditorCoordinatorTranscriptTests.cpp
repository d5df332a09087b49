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
        coordinator.driver().setTranscript(CaptionTest::transcript({{0.0, 0.5, "One"},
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
        for (const auto& paragraph : coordinator.transcriptParagraphs())
            for (const auto& item : paragraph.items)
                if (const auto* word = std::get_if<TranscriptWordItem>(&item.value)) words.push_back(word->text);
        return words;
    }
    std::optional<TranscriptRemovedItem> firstRemoved() const {
        for (const auto& paragraph : coordinator.transcriptParagraphs())
            for (const auto& item : paragraph.items)
                if (const auto* removed = std::get_if<TranscriptRemovedItem>(&item.value)) return *removed;
        return std::nullopt;
    }
};

} // namespace

TEST_F(EditorCoordinatorTranscript, DeletingTwoWordsCutsThemAndTheirSilenceInOneStep) {
    auto paragraphs = coordinator.transcriptParagraphs();
    ASSERT_EQ(paragraphs.size(), 1u);
    EXPECT_EQ(coordinator.transcriptSpeaker(paragraphs[0]), "You");
    TranscriptSpan cut = coordinator.transcriptCut({3.0, 3.5}, paragraphs);
    EXPECT_NEAR(cut.lower, 3.0, 1e-9);
    EXPECT_NEAR(cut.upper, 4.7, 1e-9) << "0.3 s of silence stays before the next word";
    TimelineEditSnapshot before = project.snapshot();
    double length = coordinator.outputDuration();

    coordinator.deleteTranscriptSelection({3.0, 3.5}, paragraphs);
    EXPECT_NEAR(coordinator.outputDuration(), length - 1.7, 0.002);
    EXPECT_EQ(heardWords(), (std::vector<std::string>{"One", "two", "three", "six."}));

    coordinator.driver().undo();
    EXPECT_EQ(project.snapshot(), before) << "one undo step";
    EXPECT_FALSE(coordinator.driver().canUndo());
}

TEST_F(EditorCoordinatorTranscript, RemovedWordsComeBack) {
    coordinator.deleteTranscriptSelection({3.0, 3.5}, coordinator.transcriptParagraphs());
    auto removed = firstRemoved();
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->texts, (std::vector<std::string>{"four", "five"}));
    EXPECT_EQ(coordinator.restoreRefusal(*removed), std::nullopt);

    coordinator.restore(*removed);
    EXPECT_EQ(heardWords(), (std::vector<std::string>{"One", "two", "three", "four", "five", "six."}));
    EXPECT_EQ(coordinator.restoreRefusal(*removed), "Those words already play.");
    coordinator.driver().undo();
    EXPECT_EQ(heardWords(), (std::vector<std::string>{"One", "two", "three", "six."})) << "one undo step";

    TranscriptRemovedItem stale = *removed;
    stale.transcript = 5;
    EXPECT_EQ(coordinator.restoreRefusal(stale), "Nothing to restore.");
    TimelineEditSnapshot now = project.snapshot();
    coordinator.restore(stale);
    EXPECT_EQ(project.snapshot(), now);
}

TEST_F(EditorCoordinatorTranscript, SilenceAloneOrNothingCutsNothing) {
    auto paragraphs = coordinator.transcriptParagraphs();
    TimelineEditSnapshot before = project.snapshot();
    coordinator.deleteTranscriptSelection({3.625, 3.875}, paragraphs);
    coordinator.deleteTranscriptSelection({NAN, 4.0}, paragraphs);
    EXPECT_EQ(project.snapshot(), before);
    EXPECT_FALSE(coordinator.driver().canUndo());

    EditorCoordinator empty;
    EXPECT_EQ(empty.transcript({"primary"}), EditorCoordinator::TranscriptView());
    empty.deleteTranscriptSelection({0, 1}, paragraphs);
    EXPECT_FALSE(empty.driver().canUndo());
}

TEST_F(EditorCoordinatorTranscript, AWordIsRetypedWithoutTheSpaceAroundIt) {
    coordinator.fixTranscriptWord(0, 1, " \n\t ");
    EXPECT_FALSE(coordinator.driver().canUndo()) << "white space alone changes nothing";
    coordinator.fixTranscriptWord(0, 1, "  too\n");
    EXPECT_EQ(heardWords()[1], "too");
    coordinator.fixTranscriptWord(0, 1, "two, too");
    EXPECT_EQ(heardWords(), (std::vector<std::string>{"One", "two,", "too", "three", "four", "five", "six."}));
    coordinator.driver().undo();
    EXPECT_EQ(heardWords()[1], "too");
}

TEST_F(EditorCoordinatorTranscript, MutedSpeakersAreNamedOnce) {
    EXPECT_TRUE(coordinator.hasTranscripts());
    coordinator.driver().setTranscript(CaptionTest::transcript({{1.0, 1.2, "beep"}}, "primary", Track::system));
    coordinator.driver().send(TimelineEditEvent::SetRowMuted{TimelineMuteRow::clips, true});
    EXPECT_EQ(coordinator.transcript({}).muted, (std::vector<std::string>{"You", "Computer audio"}));
}
