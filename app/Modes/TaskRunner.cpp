#include "app/Modes/TaskRunner.h"

namespace App::TaskRunner::detail {

void requireMainThread() {
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        throw std::logic_error("a mode's work runs on the main thread of an application");
}

} // namespace App::TaskRunner::detail
