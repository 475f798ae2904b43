#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// The batch name of the current export run: "YYMMDDHHmmSS.zip" of its start time. Every
// file that the run packs goes into an archive of this name in the folder of its type.
QString batchName();
void setBatchName(const QDateTime& runStart);

// Adds the files to the run's archive in <file's folder>/<type>, with one call of the zip
// tool per folder, and deletes each file once the archive holds it; missing files are
// skipped. True when every file that existed is in its archive and gone from its folder.
// Failures go to the error log without a box: packing runs in the unattended cycle, and a
// box waiting for an answer would hold up the rest of the night. The day stays unrecorded.
bool MoveFile(const QStringList& files, const QString& type);
// Adds the sources to archive with the 7za next to the program; false when that failed.
bool mdb2Zip(const QStringList& sources, const QString& archive);

// Whether the zip tool is next to the program and runs. When it is not, says so in the
// operator log and the error log and gives false: nothing can be packed.
bool zipToolReady();
