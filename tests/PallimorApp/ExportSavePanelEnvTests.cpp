// The export's save panel as a person meets it: a title holding what shows nothing, or a double quote, proposes in
// the real panel the clean name numbered past the file of that name already in the folder, and the file the panel
// saves to when accepted as it stands is that free one, never the person's own. A name typed there that no file can
// have is answered by the export panel saying why, however the panel counts its length.

#include "app/Common/DialogFolders.h"
#include "app/Common/UserDefaults.h"
#include "app/Editor/Export/EditorExportBindings.h"
#include "app/Editor/Export/EditorExportPanel.h"
#include "app/Editor/Model/EditorExportModel.h"
#include "tests/PallimorApp/EditorViewModelSupport.h"
#include "tests/support/FolderContents.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

QFileDialog* shownPanel() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()) return panel;
    return nullptr;
}

// The user's defaults as they were, put back when the test ends.
struct KeptDefaults {
    KeptDefaults() {
        for (const QString& key : defaults->allKeys()) kept[key] = defaults->value(key);
    }
    ~KeptDefaults() {
        for (const QString& key : defaults->allKeys())
            if (!kept.contains(key)) defaults->remove(key);
        for (const auto& [key, value] : kept) defaults->setValue(key, value);
    }
    std::shared_ptr<QSettings> defaults = App::UserDefaults::standard();
    std::map<QString, QVariant> kept;
};

} // namespace

TEST(ExportSavePanelEnv, ThePanelShowsAndSavesTheFreeNameItIsHanded) {
    const KeptDefaults keptDefaults;
    TestSupport::TempDir folder;
    const char* const takenNames[] = {"victim.mp4", "say 'victim'.mp4", "\U0001F469\u200D\U0001F4BB.mp4"};
    for (const char* taken : takenNames) std::ofstream(folder / taken) << "the user's";
    // The folder of the last export, where the panel proposes first.
    App::DialogFolders::remember(*keptDefaults.defaults, App::DialogFolders::movieExport, folder / "last.mp4");
    struct Row {
        const char* what;
        std::string title;
        std::string proposed;
    };
    const Row rows[] = {
        {"a byte-order mark at the start, which the panel drops", "\uFEFFvictim", "victim 2.mp4"},
        {"a zero-width space in the middle", "vic\u200Btim", "victim 2.mp4"},
        {"a word joiner at the end", "victim\u2060", "victim 2.mp4"},
        {"double quotes, which the panel takes for a name's bounds", "say \"victim\"", "say 'victim' 2.mp4"},
        {"a soft hyphen in the middle", "vic\u00ADtim", "victim 2.mp4"},
        {"tags at the end", "victim\U000E0061\U000E007F", "victim 2.mp4"},
        {"an emoji's selector after a letter", "victim\uFE0F", "victim 2.mp4"},
        {"a byte-order mark inside an emoji sequence, which stays whole", "\U0001F469\u200D\uFEFF\U0001F4BB",
         "\U0001F469\u200D\U0001F4BB 2.mp4"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        App::EditorExportModel model(nullptr, row.title);
        App::EditorExportBindings::actions(model, nullptr).chooseDestinationAndExport();
        QFileDialog* panel = nullptr;
        // The panel opens once the file it proposes is found, which looks at the disk on the pool.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = shownPanel()) != nullptr; }, 10'000)) << "the panel shows";
        const auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->text().toStdString(), row.proposed) << "the name the panel shows";
        EXPECT_EQ(panel->selectedFiles().join(u'|').toStdString(), (folder / row.proposed).string())
            << "the file the panel saves to as it stands";
        panel->reject();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !model.isChoosingDestination(); }, 10'000));
    }
    for (const char* taken : takenNames) EXPECT_EQ(TestSupport::bytesOf(folder / taken), "the user's");
}

// Names past what a file name holds, typed in the panel and saved with Return: counted in the panel's characters
// they may fit (a euro sign is one character and three bytes) or not (plain letters, or a name that the suffix the
// panel adds takes past the bound). Each closes the panel and leaves the export panel saying why, with no file made.
TEST(ExportSavePanelEnv, ANameTooLongForAFileTypedInThePanelIsToldWhy) {
    const KeptDefaults keptDefaults;
    EditorViewModelTest::OpenedFixture opened;
    const fs::path folder = opened.folder.path();
    App::DialogFolders::remember(*keptDefaults.defaults, App::DialogFolders::movieExport, folder / "last.mp4");
    std::string euros;
    for (int i = 0; i < 86; ++i) euros += "\u20AC";
    struct Row {
        const char* what;
        std::string typed;
        std::string saved; // the name the export is refused for, the suffix the panel adds included
    };
    const Row rows[] = {
        {"262 bytes in 90 characters", euros + ".mp4", euros + ".mp4"},
        {"304 plain characters", std::string(300, 'x') + ".mp4", std::string(300, 'x') + ".mp4"},
        {"252 characters before the suffix the panel adds", std::string(252, 'y'), std::string(252, 'y') + ".mp4"},
    };
    App::EditorExportModel& exporting = opened->exportModel();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const auto before = TestSupport::namesIn(folder);
        App::EditorExportBindings::actions(exporting, nullptr).chooseDestinationAndExport();
        QFileDialog* panel = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (panel = shownPanel()) != nullptr; }, 10'000)) << "the panel shows";
        auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        name->selectAll();
        // Key by key, each with the text it types: Qt Test's own typing knows no key for a euro sign.
        for (const QChar letter : QString::fromStdString(row.typed))
            QTest::sendKeyEvent(QTest::Click, name, Qt::Key_unknown, QString(letter), Qt::NoModifier);
        QTest::keyClick(name, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shownPanel() == nullptr; }, 10'000))
            << "the panel stays open, saying nothing";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return exporting.phase().kind == App::EditorExportPhase::Kind::failed; }, 30'000));
        const std::string bytes = std::to_string(row.saved.size());
        EXPECT_EQ(App::EditorExportPanelState::make(exporting).message.toStdString(),
                  "Video export failed. \u201c" + (folder / row.saved).string() +
                      "\u201d has too long a name: a file name holds at most 255 bytes, and this one has " + bytes +
                      ". Choose a shorter name.");
        EXPECT_EQ(TestSupport::namesIn(folder), before);
        App::EditorExportBindings::actions(exporting, nullptr).tryAgain();
    }
}
