#include "common/Packing.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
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

bool MoveFile(const QStringList& files, const QString& type) {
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
            if (!mdb2Zip(it.value(), joinPath(folder, batchName()))) {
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

bool mdb2Zip(const QStringList& sources, const QString& archive) {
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
        const QString work = archivePath + QStringLiteral(".part");
        QFile::remove(work);
        ZipEntries expected;
        if (FileExists(archivePath)) {
            const QString problem = zipProblem(tool, archivePath, timeout, {}, &expected);
            if (!problem.isEmpty())
                throw Failure(75, problem);
            if (!QFile::copy(archivePath, work))
                throw Failure(75, QStringLiteral("Path/File access error: ") + work);
        }
        QStringList arguments{QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bso0"),
                              QStringLiteral("-bsp0"), QDir::toNativeSeparators(work)};
        for (const QString& source : sources) {
            const QString path = QFileInfo(source).absoluteFilePath();
            expected[QFileInfo(path).fileName()] = zipEntryOfFile(path);
            arguments.append(QDir::toNativeSeparators(path));
        }
        const long code = RunAndWait(tool, arguments, kNoFocusWindow, timeout);
        QString problem;
        if (code == kRunTimedOut)
            problem = QStringLiteral("壓縮逾時(%1秒)").arg(timeout);
        else if (code != 0 || !FileExists(work))
            problem = QStringLiteral("壓縮工具結束碼%1").arg(code);
        else
            problem = zipProblem(tool, work, timeout, expected);
        if (problem.isEmpty() && !replaceFile(work, archivePath))
            problem = QStringLiteral("Path/File access error: ") + archivePath;
        if (!problem.isEmpty()) {
            // Out of the upload's way, kept for a look.
            if (FileExists(work))
                replaceFile(work, archivePath + QStringLiteral(".bad"));
            LogError(QStringLiteral("mdb2Zip"), code,
                     sources.join(u' ') + QStringLiteral("壓縮為") + archive +
                         QStringLiteral("失敗:") + problem);
            return;
        }
        for (const QString& source : sources)
            WriteLog(source + QStringLiteral("壓縮為") + archive + QStringLiteral("完成"));
        packed = true;
    });
    return packed;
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
    WriteFGLog(QStringLiteral("系統"), problem, Severity::Failure);
    LogError(QStringLiteral("zipToolReady"), code, problem);
    return false;
}
