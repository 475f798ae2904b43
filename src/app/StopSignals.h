#pragma once

#include <functional>

class QObject;

// SIGTERM and SIGINT, delivered as an event of the event loop: onStop runs on the main
// thread, never inside the signal handler. Only the POSIX systems have these signals.
void onStopSignal(QObject* context, std::function<void()> onStop);
