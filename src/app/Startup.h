#pragma once

#include <QString>

class QApplication;

// The entry point: single copy, program folder, LOG folder, settings, main window.
// Returns the process exit status.
int sub_Main(QApplication& app);

// Sets the Traditional Chinese application font (without it the CJK glyphs come out
// in their Japanese forms).
void applyChineseFont(QApplication& app);

// The lock file that keeps a second copy from running on the same program folder.
QString singleCopyLockPath(const QString& folder);

// Makes folder the working folder, creates its LOG folder and reads the process-wide
// settings; false (after a warning) when the folder or its INI file cannot be used.
bool prepareProgramFolder(const QString& folder);
