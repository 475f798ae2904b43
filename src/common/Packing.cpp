#include "common/Packing.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/TextFile.h"
#include "common/ZipCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <filesystem>

namespace {

QString& currentBatch() {
    static QString name;
    return name;
}

// The tool of the program folder; an install whose program folder is elsewhere
// (KESTRUN_HOME) uses the one beside the executable, as in /usr/bin.
QString zipTool() {
#ifdef Q_OS_WIN
    const QString name = QStringLiteral("7za.exe");
#else
    const QString name = QStringLiteral("7za");
#endif
    const QString inProgramFolder = joinPath(programFolder(), name);
    const QString besideExecutable = joinPath(QCoreApplication::applicationDirPath(), name);
    if (!QFileInfo::exists(inProgramFolder) && QFileInfo::exists(besideExecutable))
        return besideExecutable;
    return inProgramFolder;
}

constexpr int kDefaultZipTimeout = 600;

// Seconds one call of the zip tool may take before it is killed.
int zipTimeoutSeconds() {
    bool ok = false;
    const int seconds =
        ReadIni(globals().IniFile, QStringLiteral("Param"), QStringLiteral("ZipTimeout"))
            .trimmed()
            .toInt(&ok);
    return ok && seconds > 0 ? seconds : kDefaultZipTimeout;
}

// Renames from over to, replacing it in one step.
bool replaceFile(const QString& from, const QString& to) {
    std::error_code error;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), error);
    return !error;
}

QString missingToolMessage(const QString& tool) {
    return QStringLiteral("沒找到壓縮工具程式:") + tool;
}

// What a pack that never finished (a kill, a power cut) left in folder: the work copies
// "NAME.zip.part" and the tool's own "NAME.zip.part.tmp". None was ever recorded, so nothing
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
    if (!QFile::rename(path, bad))
        throw Failure(75, QStringLiteral("Path/File access error: ") + bad);
    return bad;
}

// The tool's reason, from the end of its error output: its first line that says something,
// as much of it as one line of the operator log shows.
QString toolReason(const QByteArray& errorTail) {
    for (const QByteArray& line : splitLines(errorTail)) {
        const QString text = QString::fromLocal8Bit(line).trimmed();
        if (!text.isEmpty())
            return text.left(200);
    }
    return {};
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
            if (!DirExists(folder) && !QDir().mkpath(folder))
                throw Failure(75, QStringLiteral("Path/File access error: ") + folder);
            // The text files go only once the archive holds them.
            if (!mdb2Zip(it.value(), joinPath(folder, batchName()), work)) {
                all = false;
                continue;
            }
            for (const QString& file : it.value()) {
                if (!QFile::remove(file))
                    throw Failure(75, QStringLiteral("Path/File access error: ") + file);
            }
        }
        packed = all;
    });
    return packed;
}

bool mdb2Zip(const QStringList& sources, const QString& archive, const PackedWork& work) {
    bool packed = false;
    trapFailure(QStringLiteral("mdb2Zip"), Record::Log, [&] {
        const QString tool = zipTool();
        if (!FileExists(tool)) {
            WriteLog(missingToolMessage(tool));
            return;
        }
        // Absolute paths: the tool then stores each file under its name alone.
        const QString archivePath = QFileInfo(archive).absoluteFilePath();
        const int timeout = zipTimeoutSeconds();
        // The tool adds to a copy; the archive is replaced only once the copy is checked,
        // so a spoiled pack never touches what earlier packs of the run put in it.
        const QString part = archivePath + QStringLiteral(".part");
        QFile::remove(part);
        QFile::remove(part + QStringLiteral(".tmp"));
        ZipEntries expected;
        if (!FileExists(archivePath)) {
            // The first pack of the run into this folder.
            removeLeftovers(GetPath(archivePath));
        } else {
            const QString problem = zipProblem(archivePath, nullptr, &expected);
            if (problem.isEmpty()) {
                if (!QFile::copy(archivePath, part))
                    throw Failure(75, QStringLiteral("Path/File access error: ") + part);
            } else if (setArchiveAside(archivePath, problem, work.redo)) {
                expected.clear(); // a new archive
            } else {
                throw Failure(75, problem);
            }
        }
        // Listed before the files go in: whatever the archive holds is on its list.
        if (!work.lines.isEmpty()) {
            const QString listFolder = QFileInfo(workListOf(archivePath)).absolutePath();
            if (!DirExists(listFolder) && !QDir().mkpath(listFolder))
                throw Failure(75, QStringLiteral("Path/File access error: ") + listFolder);
            TextFile list(workListOf(archivePath));
            for (const QString& line : work.lines)
                list.writeLine(line);
            list.close();
        }
        QStringList arguments{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bso0"),
                              QStringLiteral("-bsp0"), QDir::toNativeSeparators(part)};
        for (const QString& source : sources) {
            const QString path = QFileInfo(source).absoluteFilePath();
            expected[QFileInfo(path).fileName()] = zipEntryOfFile(path);
            arguments.append(QDir::toNativeSeparators(path));
        }
        QByteArray errorTail;
        const long code = RunAndWait(tool, arguments, kNoFocusWindow, timeout, nullptr, &errorTail);
        QString problem;
        if (code == kRunTimedOut) {
            problem = QStringLiteral("壓縮逾時(%1秒)").arg(timeout);
        } else if (code != 0 || !FileExists(part)) {
            problem = QStringLiteral("壓縮工具結束碼%1").arg(code);
            const QString reason = toolReason(errorTail);
            if (!reason.isEmpty())
                problem += u':' + reason;
        } else {
            problem = zipProblem(part, &expected);
        }
        if (problem.isEmpty() && !replaceFile(part, archivePath))
            problem = QStringLiteral("Path/File access error: ") + archivePath;
        if (!problem.isEmpty()) {
            QString message = GetFileName(archivePath) + QStringLiteral("壓縮失敗:") + problem;
            // Out of the upload's way, kept for a look.
            if (FileExists(part))
                message += QStringLiteral(",已移開為") + GetFileName(keepAside(part, archivePath));
            QFile::remove(part + QStringLiteral(".tmp"));
            // A list of an archive that never came to be names nothing.
            if (!FileExists(archivePath))
                QFile::remove(workListOf(archivePath));
            WriteFGLog(QStringLiteral("系統"), message);
            // The tool's own words below the reason, as far as it kept them.
            QStringList record{sources.join(u' ') + QStringLiteral("壓縮為") + archive +
                               QStringLiteral("失敗:") + problem};
            for (const QByteArray& line : splitLines(errorTail.trimmed()))
                record.append(QString::fromLocal8Bit(line));
            LogError(QStringLiteral("mdb2Zip"), code, record.join(QStringLiteral("\r\n")));
            return;
        }
        for (const QString& source : sources)
            WriteLog(source + QStringLiteral("壓縮為") + archive + QStringLiteral("完成"));
        packed = true;
    });
    return packed;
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
            const QStringList lines = readTextLines(list);
            if (!lines.isEmpty() && !(redo && redo(lines)))
                throw Failure(75,
                              QStringLiteral("壓縮檔的轉出資料無法重轉,壓縮檔保留原處:") + archive);
        }
        const QString bad = keepAside(archive, archive);
        QFile::remove(list);
        WriteFGLog(QStringLiteral("系統"),
                   problem + QStringLiteral(",已移開為") + GetFileName(bad));
    });
}

bool zipToolReady() {
    const QString tool = zipTool();
    QString problem;
    long code = 0;
    if (!FileExists(tool)) {
        problem = missingToolMessage(tool);
        code = 53;
    } else {
        // "i" only lists what the tool knows: it shows that the tool starts and answers.
        code = RunAndWait(tool, {QStringLiteral("i")}, kNoFocusWindow, zipTimeoutSeconds());
        if (code != 0)
            problem = QStringLiteral("壓縮工具程式無法執行:") + tool;
    }
    if (problem.isEmpty())
        return true;
    WriteFGLog(QStringLiteral("系統"), problem);
    LogError(QStringLiteral("zipToolReady"), code, problem);
    return false;
}
