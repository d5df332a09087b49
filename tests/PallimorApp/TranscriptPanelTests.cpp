#include "tests/PallimorApp/ChildOnPrivateDisplay.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/PallimorApp/SharedEditorProject.h"

#include "app/Editor/Captions/TranscriptPanel.h"
#include "app/Editor/Window/EditorWindowController.h"

#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <ranges>
#include <stdexcept>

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

// A selection, a word's new text or a paragraph's new label changes the shown widgets; a word more or less, or a
// word being fixed, makes them anew. The word being fixed keeps its field and the keyboard focus meanwhile.
TEST(TranscriptPanel, OnlyAnotherShapeMakesTheWordWidgetsAnew) {
    struct Case {
        const char* what;
        std::function<void(TranscriptPanelState&)> change;
        bool remade;
    };
    const Case cases[] = {
        {"a selection", [](TranscriptPanelState& s) { s.selection = std::pair(1, 4); }, false},
        {"a word's text",
         [](TranscriptPanelState& s) {
             std::get<TranscriptWordItem>(s.paragraphs[0].items[3].value).text = "a";
             s.items[3] = s.paragraphs[0].items[3];
         },
         false},
        {"a label", [](TranscriptPanelState& s) { s.paragraphs[0].label = "Clip 1 \u00B7 Renamed"; }, false},
        {"a muted row", [](TranscriptPanelState& s) { s.muted = {"Microphone"}; }, false},
        {"a word less",
         [](TranscriptPanelState& s) {
             s.paragraphs[0].items.erase(s.paragraphs[0].items.begin() + 7);
             s.items.erase(s.items.begin() + 7);
         },
         true},
        {"another word in a word's place",
         [](TranscriptPanelState& s) {
             s.paragraphs[0].items[7] = transcriptWord(40, "it", 2.8);
             s.items[7] = s.paragraphs[0].items[7];
         },
         true},
        {"a paragraph less",
         [](TranscriptPanelState& s) {
             s.paragraphs.pop_back();
             s.items.resize(11);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TranscriptPanelFixture f;
        QPointer<QWidget> so = f.panel->findChild<QWidget*>("w-0-0-0");
        QPointer<QWidget> view = f.panel->transcriptView();
        ASSERT_TRUE(so);
        TranscriptPanelState next = twoTranscriptParagraphs();
        c.change(next);
        f.panel->setState(next);
        EXPECT_EQ(!so, c.remade);
        EXPECT_TRUE(view) << "the transcript view holding a drag stays in every case";
        TranscriptPanel fresh(next, {}, false, App::PMPalette::light());
        fresh.resize(f.panel->size());
        fresh.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.panel->grab().toImage(), fresh.grab().toImage()) << "the panel shows what a new one shows";
    }

    TranscriptPanelFixture f;
    QPointer<QWidget> so = f.panel->findChild<QWidget*>("w-0-0-0");
    f.panel->beginEditing(std::get<TranscriptWordItem>(transcriptWord(1, "here", 0.4).value));
    EXPECT_FALSE(so) << "a word being fixed is another shape";
    QPointer<QLineEdit> editor = f.panel->findChild<QLineEdit*>("word editor");
    ASSERT_TRUE(editor);
    TranscriptPanelState selected = twoTranscriptParagraphs();
    selected.selection = std::pair(0, 2);
    f.panel->setState(selected);
    EXPECT_TRUE(editor) << "the field outlives a selection";
    EXPECT_EQ(f.panel->focusWidget(), editor.data());
}

// Words made while the panel shows are painted, though each leaves asking for it to its paragraph.
TEST(TranscriptPanel, WordsMadeWhileItShowsArePainted) {
    struct Paints : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint;
            return false;
        }
    };
    TranscriptPanelFixture f;
    TranscriptPanelState next = twoTranscriptParagraphs();
    next.paragraphs[0].items.erase(next.paragraphs[0].items.begin() + 7);
    next.items.erase(next.items.begin() + 7);
    f.panel->setState(next);
    Paints first, last;
    f.panel->findChild<QWidget*>("w-0-0-0")->installEventFilter(&first);
    f.panel->findChild<QWidget*>("w-0-12-6400")->installEventFilter(&last);
    EXPECT_TRUE(TestSupport::pumpUntil([&] { return first.count > 0 && last.count > 0; }));
}

namespace {

// How long the batches of tens of thousands of widgets may take on a loaded machine: each batch lays out its
// paragraph again.
constexpr int allBatchesMs = 120'000;

} // namespace

// A transcript longer than the panel builds keeps every item in its state; only the first get a widget.
TEST(TranscriptPanel, MakesWidgetsForTheFirstItemsUpToItsBound) {
    TranscriptPanelState state;
    TranscriptPanelState::Paragraph first{"0-0-0", "", {}}, second{"0-1-0", "", {}};
    for (std::size_t i = 0; i < TranscriptPanel::builtItems - 1; ++i)
        first.items.push_back(transcriptWord(int(i), "w", double(i)));
    for (int i = 0; i < 3; ++i) second.items.push_back(transcriptWord(i + 1'000'000, "late", 1e6 + i));
    state.paragraphs = {first, second};
    for (const auto& paragraph : state.paragraphs)
        state.items.insert(state.items.end(), paragraph.items.begin(), paragraph.items.end());
    TranscriptPanel panel(state, {}, false, App::PMPalette::light());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !panel.isBuilding(); }, allBatchesMs));
    std::size_t built = 0;
    for (auto* widget : panel.transcriptView()->findChildren<QWidget*>())
        built += widget->objectName().startsWith(QStringLiteral("w-"));
    EXPECT_EQ(built, TranscriptPanel::builtItems);
    EXPECT_TRUE(panel.findChild<QWidget*>(QString::fromStdString(second.items[0].id())))
        << "the second paragraph's first word is within the bound";
    EXPECT_FALSE(panel.findChild<QWidget*>(QString::fromStdString(second.items[1].id())));
    EXPECT_EQ(panel.state().items.size(), TranscriptPanel::builtItems + 2);
    // The widgets' own posted events go first: a widget destroyed with some still queued looks through them all.
    QCoreApplication::processEvents();
}

// The state made from a model holds only the items the panel shows: a transcript played by many clips has a million,
// and a copy of each into every state held the window. The selection still indexes the whole transcript.
TEST(TranscriptPanel, ItsStateHoldsOnlyTheItemsItShows) {
    EditorViewModelTest::OpenedFixture model;
    std::vector<Editor::EditorCoordinator::PreviewWord> words;
    const std::size_t count = TranscriptPanel::builtItems + 40;
    for (std::size_t i = 0; i < count; ++i) {
        const double start = 1.0 + 3.0 * double(i) / double(count);
        words.push_back({start, start + 1e-5, "w"});
    }
    model->coordinatorOutsideWindow()->captions().previewTranscript(words);
    model->afterEdit();
    model->transcript().setShowsTranscript(true);
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return model->transcript().isCurrent(); }, allBatchesMs));
    std::size_t total = 0;
    for (const auto& paragraph : model->transcript().paragraphs()) total += paragraph.items.size();
    ASSERT_GT(total, TranscriptPanel::builtItems);

    const auto state = TranscriptPanelState::make(model->transcript());
    std::size_t held = 0;
    for (const auto& paragraph : state.paragraphs) held += paragraph.items.size();
    EXPECT_EQ(held, TranscriptPanel::builtItems);
    EXPECT_EQ(state.itemsLeftOut, total - held);
    EXPECT_LE(state.items.size(), held);
    EXPECT_EQ(state.paragraphs.front().items.front(), model->transcript().paragraphs().front().items.front());
}

// A state of words in paragraphs of `sizes`, each word's text `text`.
TranscriptPanelState manyTranscriptWords(const std::vector<std::size_t>& sizes, const char* text) {
    TranscriptPanelState state;
    int index = 0;
    for (std::size_t p = 0; p < sizes.size(); ++p) {
        TranscriptPanelState::Paragraph paragraph{"p" + std::to_string(p), p == 0 ? "Clip 1" : "", {}};
        for (std::size_t i = 0; i < sizes[p]; ++i, ++index)
            paragraph.items.push_back(transcriptWord(index, text, double(index)));
        state.items.insert(state.items.end(), paragraph.items.begin(), paragraph.items.end());
        state.paragraphs.push_back(std::move(paragraph));
    }
    return state;
}

// The item widgets under the transcript view, in the order the flows hold them (paragraph by paragraph).
std::vector<QWidget*> flowedTranscriptItems(const TranscriptPanel& panel) {
    std::vector<QWidget*> items;
    for (QLayout* paragraphs = panel.transcriptView()->layout(); auto i : std::views::iota(0, paragraphs->count())) {
        QWidget* paragraph = paragraphs->itemAt(i)->widget();
        if (!paragraph) continue;
        for (auto* words : paragraph->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            QLayout* flow = words->layout();
            for (int j = 0; flow && j < flow->count(); ++j) items.push_back(flow->itemAt(j)->widget());
        }
    }
    return items;
}

// A long transcript's widgets come in batches: the first at once, the rest as the event loop turns, appended in
// order across paragraphs and each shown, and a newer state drops the older's rest.
TEST(TranscriptPanel, MakesALongTranscriptsWidgetsInBatchesInOrder) {
    const std::size_t batch = TranscriptPanel::batchItems;
    TranscriptPanelState state = manyTranscriptWords({batch / 2, 2 * batch, batch + 7}, "w");
    TranscriptPanel panel(state, {}, true, App::PMPalette::light());
    panel.resize(600, 800);
    panel.show();
    EXPECT_EQ(panel.builtCount(), batch);
    EXPECT_TRUE(panel.isBuilding());
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !panel.isBuilding(); }, allBatchesMs));
    const std::vector<QWidget*> flowed = flowedTranscriptItems(panel);
    ASSERT_EQ(flowed.size(), state.items.size());
    for (std::size_t i = 0; i < flowed.size(); ++i) {
        ASSERT_EQ(flowed[i]->objectName().toStdString(), state.items[i].id()) << i;
        ASSERT_TRUE(flowed[i]->isVisible()) << i;
    }

    // A newer shape while the first batches of the older are made: only the newer's widgets, each once.
    panel.setState(manyTranscriptWords({3 * batch}, "x"));
    QCoreApplication::processEvents();
    panel.setState(manyTranscriptWords({batch + 5}, "y"));
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return !panel.isBuilding(); }, allBatchesMs));
    const std::vector<QWidget*> newest = flowedTranscriptItems(panel);
    ASSERT_EQ(newest.size(), batch + 5);
    for (auto* item : newest) EXPECT_EQ(item->accessibleName(), "y");
    QCoreApplication::processEvents();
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

// "Edit by transcript" in the running editor window over the fixture take, on the real display, driven by the
// pointer (xdotool) at the word widgets found by their accessible names: a press on a word and a drag onto the
// next line select every word on the way, while the word widgets and the scroll area stay the same objects; in a
// transcript long enough to scroll, neither a click nor a drag moves it.

constexpr const char* transcriptChildVariable = "PALLIMOR_TRANSCRIPT_CHILD";

void runXdotool(const QStringList& arguments) {
    QProcess process;
    process.start("xdotool", arguments);
    process.waitForFinished(10'000);
}

void movePointer(QPoint to) {
    runXdotool({"mousemove", "--sync", QString::number(to.x()), QString::number(to.y())});
    TestSupport::pumpFor(60);
}

QPoint centreOf(const QWidget& widget) { return widget.mapToGlobal(widget.rect().center()); }

void dragPointer(QPoint from, QPoint to) {
    movePointer(from);
    runXdotool({"mousedown", "1"});
    TestSupport::pumpFor(100);
    for (int step = 1; step <= 4; ++step) movePointer(from + (to - from) * step / 4);
    runXdotool({"mouseup", "1"});
    TestSupport::pumpFor(200);
}

// "w0" to "w239" evenly over the take, with no pause between them: many lines in the panel.
void previewLongTranscript(App::EditorViewModel& model) {
    constexpr int count = 240;
    const double length = model.coordinator()->timeline().outputDuration();
    std::vector<Editor::EditorCoordinator::PreviewWord> words;
    for (int i = 0; i < count; ++i)
        words.push_back({length * i / count, length * (i + 0.8) / count, "w" + std::to_string(i)});
    model.coordinatorOutsideWindow()->captions().previewTranscript(words);
    model.transcript().refresh();
}

// The panel's word widgets by their accessible names.
std::map<QString, QPointer<QWidget>> wordWidgets(const TranscriptPanel& panel) {
    std::map<QString, QPointer<QWidget>> words;
    for (auto* widget : panel.transcriptView()->findChildren<QWidget*>())
        if (widget->accessibleName().startsWith(QLatin1Char('w'))) words[widget->accessibleName()] = widget;
    return words;
}

// The first word fully in view from `first` on, and a word further on in view on a lower line.
std::pair<int, int> wordsInView(const std::map<QString, QPointer<QWidget>>& words, const QScrollArea& scroll,
                                int first) {
    auto inView = [&](int i) {
        const QWidget& word = *words.at("w" + QString::number(i));
        QRect frame(word.mapTo(scroll.viewport(), QPoint(0, 0)), word.size());
        return scroll.viewport()->rect().contains(frame);
    };
    int from = first;
    while (!inView(from)) ++from;
    int to = from + 1;
    const int line = words.at("w" + QString::number(from))->y();
    while (words.at("w" + QString::number(to))->y() <= line) ++to;
    ++to; // past the start of the next line
    if (!inView(to)) throw std::runtime_error("the next line is out of view");
    return {from, to};
}

// Runs only as the child of TranscriptPanelEnv, on the X display.
TEST(TranscriptPanelChild, ADragAcrossLinesSelectsEveryWordAndKeepsTheScroll) {
    if (!std::getenv(transcriptChildVariable)) GTEST_SKIP() << "runs only as the child of TranscriptPanelEnv";
    EditorExportShareTest::SharedProject project;
    App::EditorViewModel& model = *project.model;
    ASSERT_TRUE(model.coordinator());
    previewLongTranscript(model);
    App::EditorWindowController controller(std::move(project.model), "Pallimor \u2014 fixture", [] {});
    controller.raise();
    const QWidget& window = *controller.window();
    ASSERT_TRUE(TestSupport::pumpUntil([&] { return window.isVisible(); }, EditorViewModelTest::modelDeadlineMs));
    TestSupport::pumpFor(800); // mapped, laid out and painted
    QWidget* open = nullptr;
    for (auto* widget : window.findChildren<QWidget*>())
        if (widget->accessibleName() == "Edit by transcript" && widget->isVisible()) open = widget;
    ASSERT_TRUE(open);
    movePointer(centreOf(*open));
    runXdotool({"click", "1"});
    TranscriptPanel* panel = nullptr;
    ASSERT_TRUE(TestSupport::pumpUntil(
        [&] {
            // The panel has no meta-object of its own: it is found by its object name.
            panel = dynamic_cast<TranscriptPanel*>(window.findChild<QWidget*>("TranscriptPanel"));
            return panel && panel->isVisible() && wordWidgets(*panel).size() == 240;
        },
        10'000));
    TestSupport::pumpFor(300);
    QPointer<QScrollArea> scroll = panel->scrollArea();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the transcript scrolls";
    auto words = wordWidgets(*panel);
    std::cout << "transcript open" << std::endl;

    // A press on a word, a drag onto the next line.
    auto [from, to] = wordsInView(words, *scroll, 2);
    dragPointer(centreOf(*words.at("w" + QString::number(from))), centreOf(*words.at("w" + QString::number(to))));
    EXPECT_EQ(model.transcript().selection(), std::pair(from, to)) << "every word from the press to the pointer";
    EXPECT_EQ(panel->state().selection, std::pair(from, to));
    for (const auto& [name, word] : words) ASSERT_TRUE(word) << name.toStdString() << " was made anew";
    ASSERT_TRUE(scroll) << "the scroll area was made anew";
    std::cout << "words selected" << std::endl;

    // Scrolled halfway, a click and a drag leave the transcript where it is.
    bar->setValue(bar->maximum() / 2);
    TestSupport::pumpFor(100);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);
    auto [clicked, dragEnd] = wordsInView(words, *scroll, 0);
    movePointer(centreOf(*words.at("w" + QString::number(clicked))));
    runXdotool({"click", "1"});
    TestSupport::pumpFor(200);
    EXPECT_EQ(model.transcript().selection(), std::pair(clicked, clicked));
    EXPECT_EQ(bar->value(), scrolled) << "a click keeps the scroll position";
    dragPointer(centreOf(*words.at("w" + QString::number(clicked))),
                centreOf(*words.at("w" + QString::number(dragEnd))));
    EXPECT_EQ(model.transcript().selection(), std::pair(clicked, dragEnd));
    EXPECT_EQ(bar->value(), scrolled) << "a drag keeps the scroll position";
    ASSERT_TRUE(scroll);
    for (const auto& [name, word] : words) ASSERT_TRUE(word) << name.toStdString() << " was made anew";
    std::cout << "scroll kept" << std::endl;
}

TEST(TranscriptPanelEnv, ADragAcrossLinesSelectsEveryWordAndKeepsTheScroll) {
    // The pointer and the windows of this test are nobody else's.
    TestSupport::runChildOnPrivateDisplay(transcriptChildVariable, "TranscriptPanelChild.*", 200'000,
                                          {"transcript open", "words selected", "scroll kept"});
}

} // namespace
