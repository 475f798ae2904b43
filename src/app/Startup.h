#pragma once

class QApplication;

// The entry point: single copy, program folder, LOG folder, settings, main window.
// Returns the process exit status.
int sub_Main(QApplication& app);

// Sets the Traditional Chinese application font (without it the CJK glyphs come out
// in their Japanese forms).
void applyChineseFont(QApplication& app);
