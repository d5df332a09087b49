#pragma once

#include <QCoroTask>

namespace App {

// Lets a coroutine run on without anyone awaiting it: it holds what it needs by value or by QPointer.
inline void runDetached(QCoro::Task<void>) {}

} // namespace App
