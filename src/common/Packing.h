#pragma once

#include "common/ZipCheck.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

// The batch name of the current export run: "YYMMDDHHmmSS.zip" of its start time. Every
// file that the run packs goes into an archive of this name in the folder of its type.
QString batchName();
void setBatchName(const QDateTime& runStart);

// The seals of the archives a packer has checked, by their absolute paths: a pack into one of
// them that the file still matches reads only what the pack adds. An archive without a seal
// is checked whole before anything is added to it.
using ArchiveSeals = QHash<QString, ZipSeal>;

// The work that the files of an archive stand for (the export's store days), as lines made by
// whoever packs them. Each file's line is listed beside the archive, in its work list, before
// the file goes in. When the archive is later found damaged, redo gets every line of its list,
// to have that work done again, before the archive is moved aside; an archive whose list
// cannot be redone stays where it is. An entry of the archive is never replaced by a file of
// other work: such a file is not packed.
using RedoWork = std::function<bool(const QStringList& lines)>;
struct PackedWork {
    QHash<QString, QString> lines; // the work of each file, by its path as given to the pack
    RedoWork redo;
    ArchiveSeals* seals = nullptr; // kept up to date by each pack, when given
};

// Adds the files to the run's archive in <file's folder>/<type>, with one call of the zip
// tool per folder, and deletes each file once the archive holds it; missing files are
// skipped. True when every file that existed is in its archive and gone from its folder.
// Failures go to the error log without a box: packing runs in the unattended cycle, and a
// box waiting for an answer would hold up the rest of the night. The day stays unrecorded.
bool MoveFile(const QStringList& files, const QString& type, const PackedWork& work = {});
// Adds the sources to archive with the 7za next to the program; false when any of them is not
// in it. An archive that is already there is checked first, unless it still matches its seal:
// a damaged one is moved aside and a new one started. The tool writes a new archive beside
// the old one, which is put in its place only once it is checked and on the disk.
bool mdb2Zip(const QStringList& sources, const QString& archive, const PackedWork& work = {});

// The work list of an archive, a line "NAME<tab>WORK" for each file packed into it:
// "days/NAME.zip.txt" in the archive's folder.
QString workListOf(const QString& archive);

// Moves a damaged archive out of the upload's way, renamed NAME.zip.bad (NAME.zip.1.bad,
// NAME.zip.2.bad, ... when that is taken), once redo has taken back the work its list names;
// says so in the operator log and the error log, and counts a failure of the run. False, the
// archive left as it is, when the work could not be redone or the archive not moved.
bool setArchiveAside(const QString& archive, const QString& problem, const RedoWork& redo);

// Whether the zip tool is next to the program and runs. When it is not, says so in the
// operator log and the error log and gives false: nothing can be packed.
bool zipToolReady();
