/*
 * Reads JOURNAL_STREAM as two unsigned numbers, device and inode. Returns true as soon as stdout
 * or stderr matches both. On non-Unix builds, or when the variable is absent or malformed, the
 * answer is false.
 */
#include "app/JournalStream.h"

#include <QByteArray>
#include <QList>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

bool outputGoesToJournal() {
#ifdef Q_OS_UNIX
    const QList<QByteArray> fields = qgetenv("JOURNAL_STREAM").split(':');
    if (fields.size() != 2)
        return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = fields[0].toULongLong(&deviceOk);
    const qulonglong inode = fields[1].toULongLong(&inodeOk);
    if (!deviceOk || !inodeOk)
        return false;
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat st = {};
        if (::fstat(fd, &st) == 0 && qulonglong(st.st_dev) == device &&
            qulonglong(st.st_ino) == inode)
            return true;
    }
#endif
    return false;
}
