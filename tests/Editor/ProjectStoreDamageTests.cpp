// The store over folders that were damaged, cut short or crafted: every case gives a clear refusal or the sound
// listing, never a crash, a hang or an edit landing in another project.

#include "StoreFixture.h"

#include "Editor/Timeline/TimelineBounds.h"
#include "Platform/files/FileReading.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using namespace Editor;
using Platform::json;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> listedIDs(const ProjectStore& store) {
    std::vector<std::string> ids;
    for (const auto& item : store.projects()) ids.push_back(item.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
}

} // namespace

// A document copied under another project's name: edits read it by its file name and would write it by the id
// it holds, into the other project.
TEST_F(StoreFixture, ADocumentWhoseIdIsNotItsFileNameIsNotThatProject) {
    std::string victim = createProject("Victim");
    std::string holder = createProject("Holder");
    std::string victimBefore = text(documentPath(victim));
    fs::copy_file(documentPath(victim), documentPath(holder), fs::copy_options::overwrite_existing);

    EXPECT_THROW(
        {
            try {
                store.writeEditorState(editorState(3), holder);
            } catch (const ProjectStore::StoreError& error) {
                EXPECT_EQ(error.kind(), ProjectStore::StoreError::Kind::unknownProject);
                throw;
            }
        },
        ProjectStore::StoreError);
    EXPECT_EQ(store.rename(holder, "Renamed"), std::nullopt);
    EXPECT_EQ(store.recording(holder), std::nullopt);
    EXPECT_EQ(store.exportedProject(holder), std::nullopt);
    EXPECT_EQ(text(documentPath(victim)), victimBefore);
    EXPECT_EQ(listedIDs(store), sorted({victim, holder})); // the holder's index entry still lists it

    // Without an index entry, such a document is not taken for a project either.
    fs::remove(indexPath());
    EXPECT_EQ(listedIDs(store), std::vector<std::string>{victim});
}

// Whatever sits under a document's or the index's name may be a FIFO (an open would block for ever), a link to
// another file or a device, or a huge sparse file: each counts as unreadable, at once.
TEST_F(StoreFixture, OnlyRegularFilesAreReadAsDocumentsOrTheIndex) {
    std::string kept = createProject("Kept", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z");
    std::string damaged = createProject("Damaged", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");
    const fs::path outside = temp / "outside.json";
    fs::copy_file(documentPath(damaged), outside);
    const std::string outsideBefore = text(outside);

    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"link to a good document", [&](const fs::path& path) { fs::create_symlink(outside, path); }},
        {"link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); }},
        {"sparse file over the cap",
         [](const fs::path& path) {
             StoreFixture::writeText(path, "{}");
             fs::resize_file(path, Platform::documentSizeLimit + 1);
         }},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.name);
        fs::remove(documentPath(damaged));
        damage.make(documentPath(damaged));

        auto items = store.projects();
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].id, damaged); // listed from its index entry, without a share state
        EXPECT_EQ(items[0].shareStatus, ProjectShareStatus::none);
        EXPECT_EQ(store.share(damaged), std::nullopt);
        EXPECT_THROW(store.writeEditorState(editorState(1), damaged), ProjectStore::StoreError);

        fs::path index = temp / "index-copy.json";
        fs::copy_file(indexPath(), index, fs::copy_options::overwrite_existing);
        fs::remove(indexPath());
        damage.make(indexPath());
        EXPECT_EQ(listedIDs(store), std::vector<std::string>{kept}); // rebuilt from the one readable document
        fs::remove(indexPath());
        fs::copy_file(index, indexPath());
    }
    EXPECT_EQ(text(outside), outsideBefore); // nothing was written through the link
}

// A crafted index entry nested far deeper than any stored document refuses the whole index file at parse time:
// the projects are listed from their documents, and the next write leaves a small index.
TEST_F(StoreFixture, ADeeplyNestedIndexEntryIsRefusedWithoutHarm) {
    std::string a = createProject("A", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z");
    std::string b = createProject("B", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");
    constexpr int depth = 100000;
    std::string index = text(indexPath());
    index.pop_back(); // the closing bracket (the index is written without a final newline)
    while (!index.empty() && index.back() != '}') index.pop_back();
    index += ", {\"id\": \"nested\", \"extra\": " + std::string(depth, '[') + std::string(depth, ']') + "}]";
    writeText(indexPath(), index);

    EXPECT_EQ(listedIDs(store), sorted({a, b}));
    store.rename(a, "A, renamed");
    EXPECT_LT(fs::file_size(indexPath()), 4096u);
    EXPECT_EQ(jsonAt(indexPath()).size(), 2u);
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"A, renamed", "B"}));
}

// A create killed between writing the document and its index entry left a project that was never listed again.
TEST_F(StoreFixture, ADocumentWithoutAnIndexEntryIsListedAndGetsOneOnTheNextWrite) {
    std::string listed = createProject("Listed", "2024-03-01T09:00:00Z", "2024-03-01T09:00:00Z");
    json before = jsonAt(indexPath());
    std::string orphan = createProject("Orphan", "2024-03-01T10:00:00Z", "2024-03-01T10:00:00Z");
    writeText(indexPath(), before.dump());

    auto items = store.projects();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, orphan);
    EXPECT_EQ(items[0].title, "Orphan");
    EXPECT_EQ(items[0].createdAt, "2024-03-01T10:00:00Z");
    EXPECT_EQ(store.shareRecords().size(), 2u);

    store.rename(listed, "Listed, renamed");
    json index = jsonAt(indexPath());
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0]["id"], orphan);

    // Without any index at all, the same.
    fs::remove(indexPath());
    EXPECT_EQ(listedIDs(store), sorted({listed, orphan}));
}

TEST_F(StoreFixture, AStoresFirstUseRemovesWhatKilledSavesLeftBehindButNoSaveUnderWay) {
    std::string id = createProject("Saved");
    const std::vector<std::string> leftovers = {".index.json.0123456789ab.tmp", "." + id + ".json.a1b2c3d4e5f6.tmp"};
    const std::vector<std::string> others = {".notes.json.0123456789ab.tmp", "index.json.0123456789ab.tmp",
                                             ".index.json.tmp", "draft.tmp"};
    for (const auto& name : leftovers) writeText(folder / name, "{\"half\": ");
    for (const auto& name : others) writeText(folder / name, "user's own");
    // A save under way (another process's, say): its temporary is no leftover, and the save lands.
    std::string second = Platform::newUuidString();
    Platform::AtomicFileWriter underWay(folder / (second + ".json"), 0600);
    underWay.write("{\"being\": \"written\"}");

    ProjectStore reopened(folder);
    EXPECT_EQ(namesIn(folder).size(), others.size() + leftovers.size() + 3) << "making a store touches no disk";
    EXPECT_EQ(listedIDs(reopened), std::vector<std::string>{id});
    EXPECT_EQ(namesIn(folder).size(), others.size() + 3);
    underWay.commit();
    std::vector<std::string> expected = others;
    expected.push_back(id + ".json");
    expected.push_back(second + ".json");
    expected.push_back("index.json");
    EXPECT_EQ(namesIn(folder), sorted(expected));
}

// Two transcripts as long as a project may hold are tens of megabytes of words, and several times that pretty-printed:
// the store writes such a document compact, reads it back whole, and a bundle of it carries the state as the store
// holds it.
TEST_F(StoreFixture, TheLongestTranscriptsAProjectMayHoldAreWrittenAndReadBack) {
    std::vector<TimelineCaptionWord> words(TimelineBounds::transcriptWords);
    for (std::size_t i = 0; i < words.size(); ++i)
        words[i] = {double(i * 400) / 1000, double(i * 400 + 300) / 1000, i % 7 == 0 ? "Pallimor," : "word"};
    TimelineCaptions captions;
    captions.transcripts =
        std::vector<TimelineTranscript>{{"primary", TimelineTranscriptTrack::mic, "en-US", words},
                                        {"primary", TimelineTranscriptTrack::system, "en-US", words}};
    ProjectEditorState state;
    state.timelineEdits.captions = captions;
    std::string id = createProject("Talk");

    store.writeEditorState(state, id);
    EXPECT_LE(fs::file_size(documentPath(id)), Platform::documentSizeLimit);
    EXPECT_EQ(store.editorState(id), state);
    auto exported = store.exportedProject(id);
    ASSERT_TRUE(exported && exported->editorStateJSON);
    EXPECT_LE(exported->editorStateJSON->size(), Platform::documentSizeLimit) << "a bundle's reader takes it";
}

// A document larger than a read takes would be a project lost at its next read (an editor state crafted to grow as it
// is pretty-printed, say): the store refuses to write it, and the project keeps what it held.
TEST_F(StoreFixture, ADocumentTooLargeToReadBackIsNotWritten) {
    std::string id = createProject("Kept");
    ProjectEditorState saved;
    saved.timelineEdits.clipSplitTimes = std::vector<double>{4};
    store.writeEditorState(saved, id);
    const std::string before = text(documentPath(id));

    ProjectEditorState huge;
    TimelineAnnotationRegion note;
    note.text = std::string(Platform::documentSizeLimit, 'x');
    huge.timelineEdits.annotationRegions = std::vector<TimelineAnnotationRegion>{note};
    try {
        store.writeEditorState(huge, id);
        ADD_FAILURE() << "the document was written";
    } catch (const Platform::FileError& error) {
        EXPECT_EQ(error.errorNumber(), EFBIG);
    }
    EXPECT_EQ(text(documentPath(id)), before);
    EXPECT_EQ(store.editorState(id), saved);
    EXPECT_EQ(listedIDs(store), std::vector<std::string>{id});
}
