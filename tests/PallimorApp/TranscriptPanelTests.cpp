#include "app/Editor/TranscriptPanel.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using App::TranscriptPanel;
using App::TranscriptPanelState;
using Editor::TranscriptItem;
using Editor::TranscriptWordItem;

namespace {

TranscriptItem transcriptWord(int index, const char* text, double start) {
    return {TranscriptWordItem{0, index, text, start, start + 0.3}};
}

TranscriptPanelState twoTranscriptParagraphs() {
    TranscriptPanelState state;
    TranscriptPanelState::Paragraph first{"0-0-0", "Clip 1 \u00B7 Demo", {}};
    const char* texts[] = {"so", "here", "is", "the", "new", "editor", "and", "what", "it", "does"};
    for (int i = 0; i < 10; ++i) first.items.push_back(transcriptWord(i, texts[i], i * 0.4));
    first.items.push_back({TranscriptItem::Pause{4.0, 5.5}});
    TranscriptPanelState::Paragraph second{
        "0-11-6000", "", {transcriptWord(11, "next", 6.0), transcriptWord(12, "part", 6.4)}};
    second.items.push_back({Editor::TranscriptRemovedItem{0, {13, 14}, {"um", "so"}, 7.0, 7.4}});
    state.paragraphs = {first, second};
    for (const auto& paragraph : state.paragraphs) {
        for (const auto& item : paragraph.items) {
            if (item.span()) state.items.push_back(item);
        }
    }
    return state;
}

struct TranscriptPanelFixture {
    std::vector<std::pair<std::string, bool>> clicks;
    std::vector<std::pair<std::string, std::string>> drags;
    std::vector<std::pair<std::string, std::string>> fixes;
    std::vector<int64_t> restores;
    std::unique_ptr<TranscriptPanel> panel;

    TranscriptPanelFixture() {
        App::TranscriptPanelActions actions;
        actions.click = [this](const TranscriptItem& item, bool extend) { clicks.emplace_back(item.id(), extend); };
        actions.drag = [this](const TranscriptItem& from, const TranscriptItem& to) {
            drags.emplace_back(from.id(), to.id());
        };
        actions.fixWord = [this](const TranscriptWordItem& item, const std::string& text) {
            fixes.emplace_back(item.text, text);
        };
        actions.restore = [this](const Editor::TranscriptRemovedItem& item) { restores.push_back(item.words.lower); };
        panel = std::make_unique<TranscriptPanel>(twoTranscriptParagraphs(), actions, false, App::PMPalette::light());
        panel->resize(268, 500);
        panel->show();
        QCoreApplication::processEvents();
    }
    QRectF frame(const std::string& id) {
        panel->item(QPointF(0, 0)); // refreshes the reports
        return panel->frames().at(id);
    }
};

TEST(TranscriptPanel, WordsReportTheirFramesAndAPressLandsOnTheNearestOfItsLine) {
    TranscriptPanelFixture f;
    // Every transcriptWord and pause reports; removed runs do not.
    EXPECT_EQ(f.panel->item(QPointF(0, 0)).has_value(), true);
    EXPECT_EQ(f.panel->frames().size(), 13u);
    QRectF so = f.frame("w-0-0-0");
    QRectF here = f.frame("w-0-1-400");
    EXPECT_EQ(so.top(), here.top());
    EXPECT_LT(so.right(), here.left());
    auto* view = f.panel->transcriptView();
    QTest::mouseClick(view, Qt::LeftButton, {}, here.center().toPoint());
    QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, so.center().toPoint());
    // Beyond the first line's end, at its height: the line's last transcriptWord.
    QRectF lastOnLine = so;
    for (const auto& [id, frame] : f.panel->frames()) {
        if (frame.top() == so.top() && frame.right() > lastOnLine.right()) lastOnLine = frame;
    }
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(view->width() - 2, static_cast<int>(so.center().y())));
    ASSERT_EQ(f.clicks.size(), 3u);
    EXPECT_EQ(f.clicks[0], std::make_pair(std::string("w-0-1-400"), false));
    EXPECT_EQ(f.clicks[1], std::make_pair(std::string("w-0-0-0"), true));
    EXPECT_EQ(f.panel->item(QPointF(view->width() - 2, so.center().y()))->id(),
              App::nearestTranscriptFrame(f.panel->frames(), QPointF(view->width() - 2, so.center().y())));
    EXPECT_EQ(f.panel->frames().at(f.clicks[2].first), lastOnLine);
}

TEST(TranscriptPanel, ADragSelectsFromItsStartToWhereThePointerIs) {
    TranscriptPanelFixture f;
    auto* view = f.panel->transcriptView();
    QPoint from = f.frame("w-0-0-0").center().toPoint();
    QPoint to = f.frame("w-0-11-6000").center().toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    ASSERT_EQ(f.drags.size(), 1u);
    EXPECT_EQ(f.drags[0], std::make_pair(std::string("w-0-0-0"), std::string("w-0-11-6000")));
}

TEST(TranscriptPanel, AWordIsFixedInPlaceAndOnlyAChangedDraftIsAnEdit) {
    TranscriptPanelFixture f;
    QPoint here = f.frame("w-0-1-400").center().toPoint();
    QTest::mouseDClick(f.panel->transcriptView(), Qt::LeftButton, {}, here);
    ASSERT_TRUE(f.panel->editing());
    EXPECT_EQ(f.panel->editing()->text, "here");
    auto* editor = f.panel->findChild<QLineEdit*>("word editor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "here");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.panel->editing());
    EXPECT_TRUE(f.fixes.empty());
    QCoreApplication::processEvents(); // the rebuilt transcript is shown and laid out

    QTest::mouseDClick(f.panel->transcriptView(), Qt::LeftButton, {}, f.frame("w-0-1-400").center().toPoint());
    editor = f.panel->findChild<QLineEdit*>("word editor");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "hear");
    EXPECT_EQ(f.panel->draft(), "hear");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f.panel->editing());
    ASSERT_EQ(f.fixes.size(), 1u);
    EXPECT_EQ(f.fixes[0], std::make_pair(std::string("here"), std::string("hear")));

    // The same text again records nothing.
    f.panel->beginEditing(std::get<TranscriptWordItem>(transcriptWord(2, "is", 0.8).value));
    f.panel->commitDraft();
    EXPECT_EQ(f.fixes.size(), 1u);
}

TEST(TranscriptPanel, ARemovedRunIsPutBackByAClick) {
    TranscriptPanelFixture f;
    QWidget* removed = nullptr;
    for (auto* child : f.panel->findChildren<QWidget*>()) {
        if (child->property("removedItemId").isValid()) removed = child;
    }
    ASSERT_NE(removed, nullptr);
    QTest::mouseClick(removed, Qt::LeftButton);
    EXPECT_EQ(f.restores, std::vector<int64_t>{13});
}

TEST(TranscriptPanelState, AParagraphIsLabelledWithTheClipItOpens) {
    std::vector<Editor::EditorClip> clips(3);
    for (int i = 0; i < 3; ++i) {
        clips[i].index = i;
        clips[i].start = i * 10.0;
    }
    clips[2].sourceName = "Second take";
    struct Case {
        double time;
        const char* label;
    };
    const Case cases[] = {{0, "Clip 1 \u00B7 Demo"},
                          {9.995, "Clip 2 \u00B7 Demo"}, // 0.005 s before a clip's start counts as that clip
                          {15, "Clip 2 \u00B7 Demo"},
                          {25, "Clip 3 \u00B7 Second take"}};
    for (const auto& c : cases) {
        EXPECT_EQ(TranscriptPanelState::clipLabel(clips, c.time, "Demo"), QString::fromUtf8(c.label)) << c.time;
    }
    clips[0].start = 1;
    EXPECT_TRUE(TranscriptPanelState::clipLabel(clips, 0.5, "Demo").isEmpty());
    EXPECT_TRUE(TranscriptPanelState::clipLabel({}, 5, "Demo").isEmpty());
}

} // namespace
