#pragma once

class QFileDialog;

// The file list of a file or folder dialog that Qt draws itself, in the operator's words:
// sizes in KB, folders as 資料夾, dates as yyyy/MM/dd HH:mm, where Qt's own list
// writes "80 bytes", "Folder" and an English date. A dialog of the platform's own is left
// as it is.
void showFilesInChinese(QFileDialog& dialog);
