#include "common/Packing.h"

#include "common/DiskSync.h"
#include "common/Failure.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/TextFile.h"
#include "common/ZipTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <optional>

namespace {

QString& currentBatch() {
    static QString name;
    return name;
}

// What a pack that never finished (a kill, a power cut) left in folder: the tool's new
// archives "NAME.zip.part" and its own "NAME.zip.part.tmp". None was ever recorded, so nothing
// depends on them.
void removeLeftovers(const QString& folder) {
    const QStringList names = QDir(folder).entryList(
        {QStringLiteral("*.zip.part"), QStringLiteral("*.zip.part.tmp")}, QDir::Files);
    for (const QString& name : names)
        QFile::remove(joinPath(folder, name));
}

// Renames path to archive + ".bad", or to the first free archive + ".N.bad"; gives that name.
QString keepAside(const QString& path, const QString& archive) {
    QString bad = archive + QStringLiteral(".bad");
    for (int n = 1; QFileInfo::exists(bad); ++n)
        bad = archive + QStringLiteral(".%1.bad").arg(n);
    renameIntoPlace(path, bad);
    return bad;
}

// A line of a work list: the name of the file in the archive, a tab, the work it stands for.
// A line without a tab (a list of an older release) holds the work alone.
struct ListedFile {
    QString name;
    QString work;
};
ListedFile listedFile(const QString& line) {
    const qsizetype tab = line.indexOf(u'\t');
    if (tab < 0)
        return {{}, line};
    return {line.left(tab), line.mid(tab + 1)};
}

// The work whose file each name of archive holds: the last line that lists the name. A file
// is listed only when it passed the refusal below, so that line's work is the one whose file
// the archive holds.
QHash<QString, QString> workOfNames(const QString& archive) {
    QHash<QString, QString> work;
    if (FileExists(workListOf(archive))) {
        for (const QString& line : readTextLines(workListOf(archive))) {
            const ListedFile listed = listedFile(line);
            if (!listed.name.isEmpty())
                work.insert(listed.name, listed.work);
        }
    }
    return work;
}

// A file that a pack leaves out, and why: in the operator log and the error log. Its day stays
// unrecorded.
void refuseFile(const QString& source, const QString& archive, const QString& why) {
    const QString message = why + GetFileName(source) + u'(' + archive + u')';
    WriteFGLog(QStringLiteral("系統"), message, Severity::Failure);
    LogError(QStringLiteral("mdb2Zip"), 58, message);
}

// The archive as it stands: its seal, after a check of the whole when the seal is not there or
// no longer matches the file. A damaged archive is moved aside (its work redone) and the seal
// of no archive given; one that cannot be moved aside fails the pack.
ZipSeal archiveBefore(const QString& archive, const PackedWork& work) {
    if (!FileExists(archive)) {
        // The first pack of the run into this folder.
        removeLeftovers(GetPath(archive));
        return {};
    }
    if (work.seals) {
        const auto sealed = work.seals->constFind(archive);
        if (sealed != work.seals->cend() && sealed->stillSeals(archive))
            return sealed.value();
    }
    ZipSeal seal;
    const QString problem = zipProblem(archive, nullptr, &seal);
    if (problem.isEmpty())
        return seal;
    if (!setArchiveAside(archive, problem, work.redo))
        throw Failure(75, problem);
    return {};
}

// The files of sources that may go into the archive of before, with their entries: a name the
// archive holds is replaced only for the same work (the same store day redone); replacing
// says whether one is.
QStringList admitted(const QStringList& sources, const QString& archive, const ZipSeal& before,
                     const PackedWork& work, ZipEntries& added, bool& replacing) {
    QStringList files;
    std::optional<QHash<QString, QString>> workOfName;
    for (const QString& source : sources) {
        const QString path = QFileInfo(source).absoluteFilePath();
        const QString name = QFileInfo(path).fileName();
        // The work list keeps one file a line, its name before a tab.
        if (name.contains(u'\t') || name.contains(u'\r') || name.contains(u'\n')) {
            refuseFile(source, archive, QStringLiteral("檔名含有定位字元或換行,不壓縮:"));
            continue;
        }
        if (before.entries.contains(name)) {
            if (!workOfName)
                workOfName = workOfNames(archive);
            const QString line = work.lines.value(source);
            if (line.isEmpty() || workOfName->value(name) != line) {
                refuseFile(source, archive, QStringLiteral("壓縮檔已有別的資料的同名檔案,不覆蓋:"));
                continue;
            }
            replacing = true;
        }
        added.insert(name, zipEntryOfFile(path));
        files.append(source);
    }
    return files;
}

// Lists the work of files beside archive, on the disk before the files go in: whatever the
// archive holds is on its list.
void listWork(const QStringList& files, const QString& archive, const PackedWork& work) {
    QStringList lines;
    for (const QString& file : files) {
        const QString line = work.lines.value(file);
        if (!line.isEmpty())
            lines.append(QFileInfo(file).fileName() + u'\t' + line);
    }
    if (lines.isEmpty())
        return;
    makeFolder(QFileInfo(workListOf(archive)).absolutePath());
    TextFile list(workListOf(archive), TextFile::DurableAppend);
    for (const QString& line : std::as_const(lines))
        list.writeLine(line);
    list.close();
}

// The files of sources that archive holds once the pack is done.
QStringList packInto(const QStringList& sources, const QString& archive, const PackedWork& work) {
    QStringList packed;
    trapFailure(QStringLiteral("mdb2Zip"), Record::Log, [&] {
        const QString tool = zipTool();
        if (!FileExists(tool)) {
            WriteLog(missingZipToolMessage(tool));
            return;
        }
        // Absolute paths: the tool then stores each file under its name alone.
        const QString archivePath = QFileInfo(archive).absoluteFilePath();
        // The tool writes the archive with the files added as a new file beside it; the
        // archive is replaced only once that is checked, so a spoiled pack never touches what
        // earlier packs of the run put in it.
        const QString part = archivePath + QStringLiteral(".part");
        QFile::remove(part);
        QFile::remove(part + QStringLiteral(".tmp"));
        const ZipSeal before = archiveBefore(archivePath, work);
        const bool adding = before.fileSize >= 0;
        ZipEntries added;
        bool replacing = false;
        const QStringList files = admitted(sources, archive, before, work, added, replacing);
        if (files.isEmpty())
            return;
        listWork(files, archivePath, work);

        QStringList arguments{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bso0"),
                              QStringLiteral("-bsp0"),
                              QDir::toNativeSeparators(adding ? archivePath : part)};
        for (const QString& file : files)
            arguments.append(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
        // "-u-": the archive itself stays as it is; "!part": a new one with the files added
        // (or put in place of the entries of their names) is written there.
        if (adding)
            arguments += {QStringLiteral("-u-"),
                          QStringLiteral("-up1q1r2x2y2z2w2!") + QDir::toNativeSeparators(part)};
        QByteArray errorTail;
        const long code = runZipTool(arguments, nullptr, &errorTail);
        QString problem;
        ZipSeal after;
        if (code == kRunTimedOut) {
            problem = QStringLiteral("壓縮逾時(%1秒)").arg(zipTimeoutSeconds());
        } else if (code != 0 || !FileExists(part)) {
            problem = QStringLiteral("壓縮工具結束碼%1").arg(code);
            const QString reason = zipToolReason(errorTail);
            if (!reason.isEmpty())
                problem += u':' + reason;
        } else if (replacing) {
            // The tool rewrote entries among the old ones: the whole archive is read.
            ZipEntries expected = before.entries;
            expected.insert(added);
            problem = zipProblem(part, &expected, &after);
        } else {
            problem = zipProblemAfterAdding(part, before, added, &after);
        }
        if (problem.isEmpty())
            renameIntoPlace(part, archivePath);
        if (!problem.isEmpty()) {
            // The next pack reads the archive whole again.
            if (work.seals)
                work.seals->remove(archivePath);
            QString message = GetFileName(archivePath) + QStringLiteral("壓縮失敗:") + problem;
            // Out of the upload's way, kept for a look.
            if (FileExists(part))
                message += QStringLiteral(",已移開為") + GetFileName(keepAside(part, archivePath));
            QFile::remove(part + QStringLiteral(".tmp"));
            // A list of an archive that never came to be names nothing.
            if (!FileExists(archivePath))
                QFile::remove(workListOf(archivePath));
            WriteFGLog(QStringLiteral("系統"), message, Severity::Failure);
            // The tool's own words below the reason, as far as it kept them.
            QStringList record{files.join(u' ') + QStringLiteral("壓縮為") + archive +
                               QStringLiteral("失敗:") + problem};
            for (const QByteArray& line : splitLines(errorTail.trimmed()))
                record.append(QString::fromLocal8Bit(line));
            LogError(QStringLiteral("mdb2Zip"), code, record.join(QStringLiteral("\r\n")));
            return;
        }
        if (work.seals) {
            // The rename keeps the file's time of last change: the seal still matches.
            work.seals->insert(archivePath, after);
        }
        for (const QString& file : files)
            WriteLog(file + QStringLiteral("壓縮為") + archive + QStringLiteral("完成"));
        packed = files;
    });
    return packed;
}

} // namespace

QString batchName() {
    // A packing call outside any run still gets one archive name for the rest of the process.
    if (currentBatch().isEmpty())
        setBatchName(QDateTime::currentDateTime());
    return currentBatch();
}

void setBatchName(const QDateTime& runStart) {
    currentBatch() = runStart.toString(QStringLiteral("yyMMddHHmmss")) + QStringLiteral(".zip");
}

bool MoveFile(const QStringList& files, const QString& type, const PackedWork& work) {
    bool packed = false;
    trapFailure(QStringLiteral("MoveFile"), Record::Log, [&] {
        QMap<QString, QStringList> byFolder;
        for (const QString& file : files) {
            if (FileExists(file))
                byFolder[GetPath(file)].append(file);
        }
        bool all = true;
        for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
            const QString folder = joinPath(it.key(), type);
            makeFolder(folder);
            // The text files go only once the archive holds them.
            const QStringList inArchive = packInto(it.value(), joinPath(folder, batchName()), work);
            all = all && inArchive.size() == it.value().size();
            for (const QString& file : inArchive) {
                if (!QFile::remove(file))
                    throw Failure(75, QStringLiteral("Path/File access error: ") + file);
            }
        }
        packed = all;
    });
    return packed;
}

bool mdb2Zip(const QStringList& sources, const QString& archive, const PackedWork& work) {
    return packInto(sources, archive, work).size() == sources.size();
}

QString workListOf(const QString& archive) {
    const QFileInfo info(archive);
    return joinPath(joinPath(info.absolutePath(), QStringLiteral("days")),
                    info.fileName() + QStringLiteral(".txt"));
}

bool setArchiveAside(const QString& archive, const QString& problem, const RedoWork& redo) {
    noteRunFailure();
    return trapFailure(QStringLiteral("setArchiveAside"), Record::Log, [&] {
        LogError(QStringLiteral("setArchiveAside"), 0, problem);
        const QString list = workListOf(archive);
        if (FileExists(list)) {
            QStringList work;
            for (const QString& line : readTextLines(list)) {
                const QString listed = listedFile(line).work;
                if (!work.contains(listed))
                    work.append(listed);
            }
            if (!work.isEmpty() && !(redo && redo(work)))
                throw Failure(75,
                              QStringLiteral("壓縮檔的轉出資料無法重轉,壓縮檔保留原處:") + archive);
        }
        const QString bad = keepAside(archive, archive);
        QFile::remove(list);
        WriteFGLog(QStringLiteral("系統"), problem + QStringLiteral(",已移開為") + GetFileName(bad),
                   Severity::Failure);
    });
}

bool zipToolReady() {
    const QString tool = zipTool();
    QString problem;
    long code = 0;
    if (!FileExists(tool)) {
        problem = missingZipToolMessage(tool);
        code = 53;
    } else {
        // "i" only lists what the tool knows: it shows that the tool starts and answers.
        code = runZipTool({QStringLiteral("i")});
        if (code != 0)
            problem = QStringLiteral("壓縮工具程式無法執行:") + tool;
    }
    if (problem.isEmpty())
        return true;
    WriteFGLog(QStringLiteral("系統"), problem, Severity::Failure);
    LogError(QStringLiteral("zipToolReady"), code, problem);
    return false;
}
