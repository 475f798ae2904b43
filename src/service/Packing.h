#pragma once

#include <QDateTime>
#include <QString>

// The batch name of the current export run: "YYMMDDHHmmSS.zip" of its start time. Every
// file that the run packs goes into an archive of this name in the folder of its type.
QString batchName();
void setBatchName(const QDateTime& runStart);

// Adds file to the run's archive in <file's folder>/<type> and deletes it once the archive
// holds it; a missing file is skipped.
void MoveFile(const QString& file, const QString& type);
// Adds source to archive with the 7za next to the program; false when that failed.
bool mdb2Zip(const QString& source, const QString& archive);
