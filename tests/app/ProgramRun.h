#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The program built by the project (KESTRUN_EXE), run without a window on the program
// folder home, with environment ("NAME=value") added: its exit status (-1 when it did not
// end by itself) and its output.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

inline ProgramRun runProgram(const QString& home, const QStringList& args,
                             const QString& program = qEnvironmentVariable("KESTRUN_EXE"),
                             const QStringList& environment = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& variable : environment)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    env.insert(QStringLiteral("KESTRUN_HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/settings"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    ProgramRun run;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return run;
    }
    run.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

// A copy of the program in folder/bin, where no zip tool lies beside it (the build puts one
// beside the original); empty when the copy failed.
inline QString programWithoutZipTool(const QString& folder) {
    const QString copy = folder + QStringLiteral("/bin/kestrun");
    QDir().mkpath(folder + QStringLiteral("/bin"));
    QFile::remove(copy);
    return QFile::copy(qEnvironmentVariable("KESTRUN_EXE"), copy) ? copy : QString();
}
