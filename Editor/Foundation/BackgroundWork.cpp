#include "Editor/Foundation/BackgroundWork.h"

#include <QThread>

#include <algorithm>

namespace Editor::BackgroundWork {

QThreadPool* pool() {
    static QThreadPool* made = [] {
        auto* threads = new QThreadPool;
        // Half the processors at most: the rest stay for playback, export and the main thread.
        threads->setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2));
        return threads;
    }();
    return made;
}

} // namespace Editor::BackgroundWork
