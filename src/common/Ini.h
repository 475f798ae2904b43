#pragma once

#include <QString>

// INI values in code page 950 with the platform's profile rules: section and key names
// match without regard to case, a value is cut at 255 bytes, and a missing file, section or
// key reads as empty text.
QString ReadIni(const QString& file, const QString& section, const QString& key);

// Replaces key in place or adds it at the end of its section; creates the section and the
// file when missing. Every other line stays as it was. The file is replaced whole; a failure
// goes to the error log and leaves the old file as it was.
void WriteIni(const QString& file, const QString& section, const QString& key,
              const QString& value);

// The INI file holds passwords: on POSIX a file that group or others may use is made the
// owner's alone. True when its permissions were changed.
bool restrictToOwner(const QString& file);

// True when value reads back from the INI file exactly as written: code page 950 holds
// every character and the text fits the 255 bytes of a value.
bool iniCanHold(const QString& value);

// Why file, which exists, cannot be read (no permission, a folder in its place); empty when it
// can be read or does not exist (a missing file reads as empty and is created by a write).
QString iniReadProblem(const QString& file);
