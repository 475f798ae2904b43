#pragma once

#include <QString>
#include <QStringList>

// Window style of a console tool that needs no attention: a normal window without focus.
constexpr int kNoFocusWindow = 4;

// Returned by RunAndWait for a program that was still running when its time was up.
constexpr long kRunTimedOut = -2;

// How much of a program's error output RunAndWait keeps: the end, where a tool says why it
// stopped.
constexpr qsizetype kErrorTailBytes = 4096;

// Starts program with its arguments (no shell, so spaces and shell characters in them are
// plain text) and waits for it, letting window events run every 10 ms. Returns the exit
// code; a program that cannot be started gives a negative number at once, and so does one
// that was killed. With timeoutSeconds above 0 a program still running after that long is
// killed and gives kRunTimedOut. Whatever the program started is ended with it: after a
// time-out, and after its own end too, nothing it started is left running. With output, its
// standard output is collected there; with errorTail, the last kErrorTailBytes of its error output;
// what is not asked for is discarded.
long RunAndWait(const QString& program, const QStringList& arguments, int windowStyle = 6,
                int timeoutSeconds = 0, QByteArray* output = nullptr,
                QByteArray* errorTail = nullptr);

// Blocks the thread for the whole milliseconds of seconds * 1000; no events run.
void WaitSeconds(float seconds);

// Lets pending window events run (timers, repaints, clicks), also without a window.
void letEventsRun();
// True while an event runs from inside letEventsRun, that is inside work that lets events
// run on its way (a cycle, an upload, a menu import); the handler cannot unwind that work.
bool insideLetEventsRun();
