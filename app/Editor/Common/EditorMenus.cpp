#include "app/Editor/Common/EditorMenus.h"

#include "Editor/Coordinator/EditorCoordinator.h"
#include "app/Common/MenuPlacement.h"
#include "app/Common/PMSymbol.h"
#include "app/Editor/Common/MenuNote.h"

#include <QActionGroup>
#include <QIcon>
#include <QPixmap>

namespace App {

namespace {

// Symbols are drawn at two pixels per point of a 16-point menu icon.
constexpr int menuSymbolPixels = 32;

ClosureMenuItem* addMenuItem(QMenu& menu, const QString& title, std::function<void()> handler, bool enabled = true) {
    auto* item = new ClosureMenuItem(title, std::move(handler), &menu);
    item->setEnabled(enabled);
    menu.addAction(item);
    return item;
}

QAction* addDisabledMenuItem(QMenu& menu, const QString& title) {
    QAction* item = menu.addAction(title);
    item->setEnabled(false);
    return item;
}

void setMenuSymbol(QAction& item, const char* symbol, const PMPalette& palette) {
    QImage image = PMSymbol::tinted(symbol, palette.text, menuSymbolPixels);
    if (!image.isNull()) item.setIcon(QIcon(QPixmap::fromImage(image)));
}

} // namespace

ClosureMenuItem::ClosureMenuItem(const QString& title, std::function<void()> handler, QObject* parent)
    : QAction(title, parent), handler_(std::move(handler)) {
    connect(this, &QAction::triggered, this, &ClosureMenuItem::fire);
}

void ClosureMenuItem::fire() {
    for (QObject* shownIn : associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(shownIn); menu != nullptr && menu->isVisible()) menu->close();
    if (handler_) handler_();
}

std::unique_ptr<QMenu> EditorMenus::buildClipSpeedMenu(double current, std::function<void(double)> pick) {
    auto menu = std::make_unique<QMenu>();
    auto* speeds = new QActionGroup(menu.get());
    for (double speed : Editor::EditorClips::clipSpeedValues()) {
        QString title = QString::fromStdString(Editor::EditorClips::clipSpeedLabel(speed));
        if (speed == 1) title += QStringLiteral("  Normal");
        auto* item = addMenuItem(*menu, title, [pick, speed] { pick(speed); });
        item->setCheckable(true);
        item->setChecked(speed == current);
        speeds->addAction(item);
    }
    menu->addSeparator();
    MenuNote::add(*menu, QStringLiteral("Press S to step through speeds"), MenuNote::Kind::hint);
    return menu;
}

std::unique_ptr<QMenu> EditorMenus::buildAddClipMenu(Action upload, Action library) {
    auto menu = std::make_unique<QMenu>();
    addMenuItem(*menu, QStringLiteral("Upload from computer\u2026"), std::move(upload));
    addMenuItem(*menu, QStringLiteral("Project library\u2026"), std::move(library));
    return menu;
}

std::unique_ptr<QMenu> EditorMenus::buildAddAudioMenu(Action upload, std::optional<Action> recordVoiceover) {
    auto menu = std::make_unique<QMenu>();
    addMenuItem(*menu, QStringLiteral("Upload audio\u2026"), std::move(upload));
    if (recordVoiceover)
        addMenuItem(*menu, QStringLiteral("Record voiceover"), std::move(*recordVoiceover));
    else
        addDisabledMenuItem(*menu, QStringLiteral("Record voiceover (coming soon)"));
    return menu;
}

std::unique_ptr<QMenu> EditorMenus::buildAddMusicMenu(Action browse, Action upload) {
    auto menu = std::make_unique<QMenu>();
    addMenuItem(*menu, QStringLiteral("Browse the music library"), std::move(browse));
    addMenuItem(*menu, QStringLiteral("Upload a song file\u2026"), std::move(upload));
    return menu;
}

std::unique_ptr<QMenu> EditorMenus::buildAddAudioToolbarMenu(std::optional<Action> recordVoiceover, Action uploadAudio,
                                                             Action musicFromComputer, Action browseMusic,
                                                             const PMPalette& palette) {
    auto menu = std::make_unique<QMenu>();
    const bool canRecord = recordVoiceover.has_value();
    auto* record =
        addMenuItem(*menu, QStringLiteral("Record voiceover"), canRecord ? *recordVoiceover : Action{}, canRecord);
    setMenuSymbol(*record, "mic", palette);
    setMenuSymbol(*addMenuItem(*menu, QStringLiteral("Upload audio file\u2026"), std::move(uploadAudio)), "music.note",
                  palette);
    menu->addSeparator();
    MenuNote::add(*menu, QStringLiteral("Background music"), MenuNote::Kind::heading);
    setMenuSymbol(*addMenuItem(*menu, QStringLiteral("Browse the music library\u2026"), std::move(browseMusic)),
                  "music.quarternote.3", palette);
    setMenuSymbol(*addMenuItem(*menu, QStringLiteral("Song from your computer\u2026"), std::move(musicFromComputer)),
                  "folder", palette);
    return menu;
}

QMenu* EditorMenus::open(std::unique_ptr<QMenu> menu, QWidget* owner, const QString& name, const QWidget* control) {
    QMenu* shown = menu.release();
    shown->setParent(owner, shown->windowFlags());
    shown->setObjectName(name);
    // A picked item runs before the deferred delete: the menu hides first, then fires the item.
    QObject::connect(shown, &QMenu::aboutToHide, shown, &QObject::deleteLater);
    MenuPlacement::openWhereAsked(*shown, control);
    return shown;
}

} // namespace App
