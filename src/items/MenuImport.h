#pragma once

#include <QString>

class QIODevice;

// How many menu files an import found, and how many of them it imported.
struct MenuImportCount {
    int found = 0;
    int imported = 0;
};

// Imports the menu files "WEPITEM*.txt" waiting in the data folder: every item whose code
// the target database does not know is added to its menuitem table, and each file is
// moved into the program's LOG folder. The operator log names each file imported or not;
// failures are recorded in the error log.
MenuImportCount ImprotMenu();

// Reads the next line of a UTF-16 little-endian menu file. True when the line holds at
// least one character; false for an empty line (psLine then empty) and at the end of the
// file (psLine then untouched).
bool ReadLineU(QIODevice& piInFile, QString& psLine);

// The database a menu file belongs to: "CNTR_" + the last character of its name when that
// is a digit, else "CNTR".
QString menuTargetDatabase(const QString& fileName);
