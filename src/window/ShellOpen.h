#pragma once

#include <QString>

// Opens file with the program that the desktop associates with its type; the path goes to
// the opener as one argument, never through a command line. False when no opener took it.
bool ShellOpen(const QString& file);
