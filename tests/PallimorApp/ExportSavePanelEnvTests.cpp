// The export's save panel as a person meets it: a title holding what shows nothing, or a double quote, proposes in
// the real panel the clean name numbered past the file of that name already in the folder, and the file the panel
// saves to when accepted as it stands is that free one, never the person's own.

#include "app/Common/DialogFolders.h"
#include "app/Common/UserDefaults.h"
#include "app/Editor/Export/EditorExportBindings.h"
#include "app/Editor/Model/EditorExportModel.h"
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
