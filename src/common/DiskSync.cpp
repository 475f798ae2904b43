/*
 * Makes writes and renames last past a power cut by flushing file data and folder entries: through
 * Win32 calls on Windows and through POSIX open and fsync elsewhere. Every refusal becomes a
 * Failure carrying the path and the system's reason. renameIntoPlace fixes the order: the file's
 * data is synced, then renamed, then the destination folder is synced, and the source folder too
 * when it differs. makeFolder creates missing parents first, recursively, and syncs each new entry
 * in its parent.
 */
#include "common/DiskSync.h"

#include "common/Failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

Failure accessFailure(const QString& path, const QString& reason) {
    return Failure(75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, reason));
}

QString folderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

#ifndef Q_OS_WIN
QString lastError() {
    return qt_error_string(errno);
}

void syncPath(const QString& path, int flags) {
    // O_CLOEXEC keeps the descriptor from passing to child processes started while it is open.
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        throw accessFailure(path, lastError());
    const bool synced = ::fsync(fd) == 0;
    // The reason is read before close, which may change errno.
    const QString reason = synced ? QString() : lastError();
    ::close(fd);
    if (!synced)
        throw accessFailure(path, reason);
}
#endif

} // namespace

void syncFile(const QString& path) {
#ifdef Q_OS_WIN
    // FlushFileBuffers needs write access, hence GENERIC_WRITE; the share modes let other holders
    // keep the file open meanwhile.
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw accessFailure(path, qt_error_string(int(GetLastError())));
    const bool flushed = FlushFileBuffers(file);
    // Read before CloseHandle, which may overwrite the last error.
    const QString reason = flushed ? QString() : qt_error_string(int(GetLastError()));
    CloseHandle(file);
    if (!flushed)
        throw accessFailure(path, reason);
#else
    syncPath(path, O_RDONLY);
#endif
}

void syncFolder(const QString& folder) {
#ifdef Q_OS_WIN
    // NTFS keeps its folder entries in its journal; renames are written through instead.
    Q_UNUSED(folder);
#else
    syncPath(folder, O_RDONLY | O_DIRECTORY);
#endif
}

void renameIntoPlace(const QString& from, const QString& to) {
    syncFile(from);
#ifdef Q_OS_WIN
    if (!MoveFileExW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(from).utf16()),
                     reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(to).utf16()),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw accessFailure(to, qt_error_string(int(GetLastError())));
#else
    // On POSIX, rename replaces an existing target in one step.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw accessFailure(to, lastError());
#endif
    // Syncing the folder makes the new name stay; the data was synced first, so the name never
    // points at unwritten data.
    syncFolder(folderOf(to));
    if (folderOf(from) != folderOf(to))
        syncFolder(folderOf(from));
}

void makeFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return;
    const QString parent = info.absolutePath();
    // At a root the path is its own parent, and the recursion stops there.
    if (parent != info.absoluteFilePath())
        makeFolder(parent);
    // If mkdir fails but the folder exists anyway, for instance because another process created
    // it, that counts as success.
    if (!QDir().mkdir(info.absoluteFilePath()) && !QFileInfo(folder).isDir())
        throw accessFailure(folder, QStringLiteral("cannot create the folder"));
    // The parent holds the new entry, so the parent is the folder synced.
    syncFolder(parent);
}
