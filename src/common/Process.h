#pragma once

#include <QString>
#include <QStringList>

// Starts program with its arguments (no shell, so spaces and shell characters in them are
// plain text) and waits for it, letting window events run every 10 ms. Returns the exit
// code; a program that cannot be started gives a negative number at once, and so does one
// that was killed.
long RunAndWait(const QString& program, const QStringList& arguments, int windowStyle = 6);

// Blocks the thread for the whole milliseconds of seconds * 1000; no events run.
void WaitSeconds(float seconds);

// Lets pending window events run (timers, repaints, clicks), also without a window.
void letEventsRun();
// True while an event runs from inside letEventsRun, that is inside work that lets events
// run on its way (a cycle, an upload, a menu import); the handler cannot unwind that work.
bool insideLetEventsRun();
