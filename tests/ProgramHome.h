#pragma once

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>

// Points programFolder() at folder for the life of the object.
class ProgramHome {
  public:
    explicit ProgramHome(const QString& folder) : m_old(qgetenv("KESTRUN_HOME")) {
        qputenv("KESTRUN_HOME", folder.toLocal8Bit());
    }
    ~ProgramHome() {
        if (m_old.isEmpty())
            qunsetenv("KESTRUN_HOME");
        else
            qputenv("KESTRUN_HOME", m_old);
    }
    ProgramHome(const ProgramHome&) = delete;
    ProgramHome& operator=(const ProgramHome&) = delete;

  private:
    QByteArray m_old;
};

// The system's 7za; empty when it is not installed.
inline QString systemZipTool() {
    return QStandardPaths::findExecutable(QStringLiteral("7za"));
}

// Places a link to the system's 7za in folder, as the build does beside the executable
// (in place of whatever stands there under that name).
inline bool linkZipTool(const QString& folder) {
    const QString tool = systemZipTool();
    QFile::remove(folder + QStringLiteral("/7za"));
    return !tool.isEmpty() && QFile::link(tool, folder + QStringLiteral("/7za"));
}

// Puts a bash script named 7za into folder in place of the zip tool (a link to the real one
// is replaced); body runs with the tool's arguments, "$REAL" names the system's 7za and, when
// it adds files ("a -tzip -bso0 -bsp0 ARCHIVE FILE..."), "$OUT" the archive it writes: ARCHIVE
// itself, or the new archive named after "!" in its switch "-u...!NEW" (ARCHIVE then stays).
inline void writeZipToolScript(const QString& folder, const QString& body) {
    const QString path = folder + QStringLiteral("/7za");
    QFile::remove(path);
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly))
        return;
    script.write(QStringLiteral("#!/bin/bash\nREAL='%1'\n"
                                "OUT=\"$5\"; for a; do case \"$a\" in -u*'!'*) OUT=\"${a#*!}\";; "
                                "esac; done\n")
                     .arg(systemZipTool())
                     .toUtf8() +
                 body.toUtf8());
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
}
