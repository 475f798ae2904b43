/*
 * Path helpers that split at either '/' or '\' but join with the platform's own separator; GetPath
 * reports a path without any separator through trapFailure.
 */
#include "common/Paths.h"

#include "common/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Each std::max is -1 only when neither separator occurs; "a/b\c" splits at the backslash,
// position 3.
qsizetype lastSeparator(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

} // namespace

QString nativeSep() { return QString(QDir::separator()); }

QString joinPath(const QString& folder, const QString& name) {
    // AddPathSep adds no separator when folder already ends with one or is empty, so an empty
    // folder gives name alone.
    return AddPathSep(folder, nativeSep()) + name;
}

bool DirExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool FileExists(const QString& path) {
    QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

void removeFile(const QString& path) {
    if (FileExists(path) && !QFile::remove(path))
        throw Failure(75, QStringLiteral("Path/File access error: ") + path);
}

QString AddPathSep(const QString& path, const QString& sep) {
    if (path.isEmpty() || path.endsWith(sep))
        return path;
    return path + sep;
}

QString GetPath(const QString& path) {
    QString result;
    trapFailure(QStringLiteral("GetPath"), Record::Report, [&] {
        const qsizetype at = lastSeparator(path);
        // A bare name such as "f.zip" has no folder, and result is left empty.
        if (at < 0)
            throw Failure(5, QStringLiteral("Invalid procedure call or argument"));
        result = path.left(at);
    });
    return result;
}

QString GetFileName(const QString& path) {
    const qsizetype at = lastSeparator(path);
    return at < 0 ? path : path.mid(at + 1);
}

QString GetFileNameNoExt(const QString& path) {
    // Only the last dot counts and the folder stays: "x\a.zip.txt" gives "x\a.zip".
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? path : path.left(dot);
}
