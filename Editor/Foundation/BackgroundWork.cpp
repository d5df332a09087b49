#include "Editor/Foundation/BackgroundWork.h"

#include <QThread>

namespace Editor::BackgroundWork {

Platform::WorkerPool& pool() {
    // Half the processors at most: the rest stay for playback, export and the main thread.
    static auto& made =
        Platform::WorkerPool::forProcess(QThread::idealThreadCount() / 2, Platform::WorkerPool::Priority::background);
    return made;
}

} // namespace Editor::BackgroundWork
