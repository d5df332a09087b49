// Where the editor's and the library's file dialogs open: the folder last used for that kind, kept across runs,
// else the recordings folder, or the videos folder for an exported movie; never the process's working folder.

#include "app/Common/DialogFolders.h"
#include "app/Common/Preferences.h"

#include "tests/support/TempDir.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

#include <filesystem>

using App::DialogFolders;
namespace fs = std::filesystem;

TEST(DialogFolders, ADialogOpensWhereItsKindWasLastLeftElseInItsKindsHome) {
    TestSupport::TempDir temp;
    const QString file = QString::fromStdString((temp / "Pallimor.conf").string());
    const fs::path recordings = temp / "Takes";
    const fs::path videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation).toStdString();
    {
        QSettings defaults(file, QSettings::IniFormat);
        defaults.setValue(QString::fromUtf8(App::Preferences::saveLocationKey),
                          QString::fromStdString(recordings.string()));
        EXPECT_EQ(DialogFolders::start(defaults, DialogFolders::media), recordings) << "nothing chosen yet";
        // The take's own movie sits in the recordings folder under the name an export of it proposes.
        EXPECT_EQ(DialogFolders::start(defaults, DialogFolders::movieExport), videos) << "the first export";

        DialogFolders::remember(defaults, DialogFolders::media, temp / "clips" / "b-roll.mp4");
        DialogFolders::remember(defaults, DialogFolders::movieExport, "relative/edit.mp4"); // names no folder
        DialogFolders::remember(defaults, DialogFolders::project, temp / "a" / ".." / "shared" / "Demo.pallimor");
    }
    // Read back as the next run reads them.
    QSettings defaults(file, QSettings::IniFormat);
    struct Case {
        std::string_view kind;
        fs::path folder;
    };
    for (const Case& each : {Case{DialogFolders::media, temp / "clips"}, Case{DialogFolders::movieExport, videos},
                             Case{DialogFolders::project, temp / "shared"}}) {
        SCOPED_TRACE(std::string(each.kind));
        EXPECT_EQ(DialogFolders::start(defaults, each.kind), each.folder);
    }

    // A stored folder that is no absolute path would be read against the working folder: the recordings folder.
    defaults.setValue(QStringLiteral("com.pallimor.dialogFolder.media"), QStringLiteral("Videos"));
    EXPECT_EQ(DialogFolders::start(defaults, DialogFolders::media), recordings);
}
