#include "app/Editor/Media/LibraryPickerRecording.h"

#include "Platform/foundation/Async.h"
#include "app/Editor/Media/EditorMediaActions.h"
#include "app/Editor/Model/EditorViewModel.h"

#include <QString>

namespace App {

std::vector<LibraryPickerRecording> LibraryPickerRecording::read(const std::filesystem::path& projectsDirectory,
                                                                 const std::optional<std::filesystem::path>& ownVideo) {
    std::vector<LibraryPickerRecording> recordings;
    for (auto& recording : EditorMediaActions::readLibraryRecordings(projectsDirectory, ownVideo))
        recordings.push_back({std::move(recording)});
    return recordings;
}

QCoro::Task<std::vector<LibraryPickerRecording>>
LibraryPickerRecording::load(std::filesystem::path projectsDirectory, std::optional<std::filesystem::path> ownVideo) {
    auto job = [projectsDirectory, ownVideo] { return read(projectsDirectory, ownVideo); };
    auto reading = Platform::runInPool(std::move(job));
    co_return co_await std::move(reading);
}

std::vector<LibraryPickerRecording>
LibraryPickerRecording::matching(const std::vector<LibraryPickerRecording>& recordings, const std::string& search) {
    QString needle = QString::fromStdString(search);
    // Spaces and tabs only: a line break is part of the needle.
    while (!needle.isEmpty() && (needle.front() == ' ' || needle.front() == '\t')) needle.remove(0, 1);
    while (!needle.isEmpty() && (needle.back() == ' ' || needle.back() == '\t')) needle.chop(1);
    if (needle.isEmpty()) return recordings;
    std::vector<LibraryPickerRecording> found;
    for (const auto& recording : recordings) {
        if (QString::fromStdString(recording.title).contains(needle, Qt::CaseInsensitive)) found.push_back(recording);
    }
    return found;
}

QCoro::Task<bool> LibraryPickerRecording::addToEditor(QPointer<EditorViewModel> editor,
                                                      LibraryPickerRecording recording) {
    if (!editor || !editor->coordinator()) co_return false;
    const size_t before = editor->coordinator()->clips().clips().size();
    auto adding = EditorMediaActions::addClipFromLibrary(*editor, std::move(recording));
    co_await std::move(adding);
    co_return editor && editor->coordinator()->clips().clips().size() > before;
}

} // namespace App
