#include "window/ProgramEnd.h"

#include "common/Process.h"

#include <QCoreApplication>
#include <QLockFile>
#include <cstdio>
#include <cstdlib>

namespace {
QLockFile* g_lock = nullptr;
}

void setSingleCopyLock(QLockFile* lock) { g_lock = lock; }

void endProgram() {
    QCoreApplication::quit();
    if (!insideLetEventsRun())
        return;
    if (g_lock)
        g_lock->unlock();
    std::fflush(nullptr);
    // No destructors: the work below this event is still on the stack.
    std::_Exit(0);
}
