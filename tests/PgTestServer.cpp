/*
 * Drives the PostgreSQL test harness through bash, with the server's state folder named by
 * KESTRUN_PG_STATE. runHarness feeds input to the script's standard input, waits, and turns a
 * failed start, a timeout or a non-zero exit into std::runtime_error that carries the script's
 * error output. psql and psqlRows send their SQL through it with "-f -", so psql reads the
 * statements from that input. pgAvailable probes the server once per process with "select 1" and
 * turns any exception into false. loadChain runs a separate script and reports failure as text
 * instead of throwing, and pointIniAtPg writes the connection settings to both the INI file and
 * liveSettings.
 */
#include "PgTestServer.h"

#include "common/Globals.h"
#include "common/Ini.h"
#include "common/ServiceSettings.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace {

QString stateDir() {
    return qEnvironmentVariable("KESTRUN_PG_STATE");
}

// The write channel is closed before waiting, so a script reading standard input sees its end;
// left open, psql would wait for more input until the 120 s timeout.
QString runHarness(const QStringList& arguments, const QByteArray& input = QByteArray()) {
    QProcess process;
    process.start(QStringLiteral("bash"), QStringList{QStringLiteral(KESTRUN_PG_SH)} + arguments);
    if (!process.waitForStarted(10000))
        throw std::runtime_error("cannot start bash for the test harness");
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(120000))
        throw std::runtime_error("the test harness did not finish within 120 s");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(("pg.sh " + arguments.join(QLatin1Char(' ')).toStdString() +
                                  " failed: " + process.readAllStandardError().toStdString()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The options come before "-f -", and "-" makes psql read the SQL as UTF-8 from standard input.
QString psqlRun(const QString& db, const QString& sql, const QStringList& options) {
    return runHarness(QStringList{QStringLiteral("psql"), stateDir(), db} + options +
                          QStringList{QStringLiteral("-f"), QStringLiteral("-")},
                      sql.toUtf8());
}

} // namespace

QString pgUnavailableReason() {
    if (stateDir().isEmpty())
        return QStringLiteral("no PostgreSQL test server: KESTRUN_PG_STATE is not set "
                              "(run the test through ctest, which starts tests/harness/pg.sh)");
    return QStringLiteral("no PostgreSQL test server answers in %1 (did the CTest fixture "
                          "pg_start fail? see its output and server.log there)")
        .arg(stateDir());
}

bool pgAvailable() {
    // The static lambda runs once per process, so a server that starts later is not noticed.
    static const bool available = [] {
        // Without a port file no bash process is started at all.
        if (stateDir().isEmpty() || !QFile::exists(stateDir() + QStringLiteral("/port")))
            return false;
        try {
            return psqlRows(QStringLiteral("postgres"), QStringLiteral("select 1")).trimmed() ==
                   QLatin1String("1");
        } catch (const std::runtime_error&) {
            return false;
        }
    }();
    return available;
}

int pgPort() {
    QFile file(stateDir() + QStringLiteral("/port"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // An unreadable or empty port file gives 0.
    return file.readAll().trimmed().toInt();
}

// A failure throws std::runtime_error from runHarness and is not caught here.
void recreateDatabase(const QString& name) {
    runHarness(QStringList{QStringLiteral("createdb"), stateDir(), name});
}

QString loadChain(const QStringList& arguments) {
    QProcess load;
    load.start(QStringLiteral("bash"),
               QStringList{QStringLiteral(KESTRUN_LOAD_CHAIN_SH), stateDir()} + arguments);
    // Allows up to 300 s; on a timeout the error output may still be empty, hence the fallback
    // text.
    if (load.waitForFinished(300000) && load.exitStatus() == QProcess::NormalExit &&
        load.exitCode() == 0)
        return QString();
    const QString error = QString::fromLocal8Bit(load.readAllStandardError());
    return error.isEmpty() ? QStringLiteral("load_chain.sh did not end well") : error;
}

void psql(const QString& db, const QString& sql) {
    psqlRun(db, sql, {});
}

QString psqlRows(const QString& db, const QString& sql) {
    QString rows = psqlRun(db, sql, {QStringLiteral("-A"), QStringLiteral("-t")});
    // Only trailing newlines are dropped, so a one-row, one-field result equals that field alone,
    // while the newlines between rows stay.
    while (rows.endsWith(QLatin1Char('\n')))
        rows.chop(1);
    return rows;
}

// DBPort comes from pgPort and is written as 0 when the port file cannot be read.
void pointIniAtPg() {
    const QString ini = globals().IniFile;
    const QString section = QStringLiteral("Param");
    WriteIni(ini, section, QStringLiteral("DataSource"), QStringLiteral("127.0.0.1"));
    WriteIni(ini, section, QStringLiteral("DBProvider"), QStringLiteral("POSTGRES"));
    WriteIni(ini, section, QStringLiteral("DBPort"), QString::number(pgPort()));
    WriteIni(ini, section, QStringLiteral("DBLoginUser"), QStringLiteral("IDSA"));
    WriteIni(ini, section, QStringLiteral("DBLoginPWD"), QStringLiteral("8305"));
    // The live settings are set as well so that ConnectServer uses this server without rereading
    // the INI file.
    liveSettings().DataSource = QStringLiteral("127.0.0.1");
    liveSettings().Provider = QStringLiteral("POSTGRES");
}
