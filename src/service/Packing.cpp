#include "service/Packing.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Logs.h"
#include "common/Paths.h"
#include "common/Process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString& currentBatch() {
    static QString name;
    return name;
}

QString zipToolName() {
#ifdef Q_OS_WIN
    return QStringLiteral("7za.exe");
#else
    return QStringLiteral("7za");
#endif
}

// Normal window without focus, as the tool's console needs no attention.
constexpr int kNoFocusWindow = 4;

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

void MoveFile(const QString& file, const QString& type) {
    trapFailure(QStringLiteral("MoveFile"), Record::Report, [&] {
        if (!FileExists(file))
            return;
        const QString folder = joinPath(GetPath(file), type);
        if (!DirExists(folder) && !QDir().mkpath(folder))
            throw Failure(75, QStringLiteral("Path/File access error: ") + folder);
        // The text file goes only once the archive holds it.
        if (!mdb2Zip(file, joinPath(folder, batchName())))
            return;
        if (!QFile::remove(file))
            throw Failure(75, QStringLiteral("Path/File access error: ") + file);
    });
}

bool mdb2Zip(const QString& source, const QString& archive) {
    bool packed = false;
    trapFailure(QStringLiteral("mdb2Zip"), Record::Report, [&] {
        const QString tool = joinPath(programFolder(), zipToolName());
        if (!FileExists(tool)) {
            WriteLog(QStringLiteral("沒找到壓縮工具程式:") + tool);
            return;
        }
        // Absolute paths: the tool then stores the file under its name alone.
        const QString archivePath = QFileInfo(archive).absoluteFilePath();
        const QString sourcePath = QFileInfo(source).absoluteFilePath();
        const long code =
            RunAndWait(tool,
                       {QStringLiteral("a"), QStringLiteral("-tzip"), QStringLiteral("-bso0"),
                        QStringLiteral("-bsp0"), QDir::toNativeSeparators(archivePath),
                        QDir::toNativeSeparators(sourcePath)},
                       kNoFocusWindow);
        if (code != 0 || !FileExists(archivePath)) {
            LogError(QStringLiteral("mdb2Zip"), code,
                     source + QStringLiteral("壓縮為") + archive + QStringLiteral("失敗"));
            return;
        }
        WriteLog(source + QStringLiteral("壓縮為") + archive + QStringLiteral("完成"));
        packed = true;
    });
    return packed;
}
