#pragma once

#include <QString>

// Every statement the program sends to a database, one a line, appended to the file that
// the environment variable KESTRUN_SQL_JOURNAL names when the process starts; nothing
// without it. For checking what a dialect really sends, over whole runs of the program.
void journalStatement(const QString& sql);
