#include "db/Database.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Ini.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Process.h"
#include "common/ServiceSettings.h"
#include "db/Dialect.h"

#include <QHash>
#include <QRegularExpression>
#include <memory>

namespace {

const QString kSection = QStringLiteral("Param");

// The login defaults of the POS database, used when the INI file does not name another.
const QString kDefaultUser = QStringLiteral("IDSA");
const QString kDefaultPassword = QStringLiteral("8305");
constexpr int kPostgresPort = 5432;
constexpr int kSqlServerPort = 1433;

constexpr int kLoginTimeoutSeconds = 9;
constexpr int kRetries = 3;

QString iniValue(const QString& key, const QString& fallback) {
    const QString value = ReadIni(globals().IniFile, kSection, key);
    return value.isEmpty() ? fallback : value;
}

QString iniPort(int fallback) {
    bool ok = false;
    const int port =
        ReadIni(globals().IniFile, kSection, QStringLiteral("DBPort")).trimmed().toInt(&ok);
    return QString::number(ok && port > 0 && port < 65536 ? port : fallback);
}

// The password as an ODBC connection-string value: one holding ; { } or outer spaces goes
// into braces, the form both drivers read for it.
QString passwordAttribute(const QString& value) {
    static const QRegularExpression special(QStringLiteral(R"([;{}]|^\s|\s$)"));
    if (!special.match(value).hasMatch())
        return value;
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QLatin1String("}}")) +
           QLatin1Char('}');
}

// Any other value goes in as it is; the PostgreSQL driver takes braces literally in these,
// so a value that could end the attribute (a store's database name, a host typed in the
// settings) is refused instead of being allowed to add attributes of its own.
QString plainAttribute(const QString& key, const QString& value) {
    static const QRegularExpression special(QStringLiteral(R"([;{}])"));
    if (special.match(value).hasMatch())
        throw Failure(5, QStringLiteral("Invalid connection attribute %1=%2: ; { } are not "
                                        "allowed in it")
                             .arg(key, value));
    return value;
}

struct Login {
    QString user;
    QString password;
    QString port;
};

Login iniLogin(int defaultPort) {
    return {plainAttribute(QStringLiteral("UID"),
                           iniValue(QStringLiteral("DBLoginUser"), kDefaultUser)),
            passwordAttribute(iniValue(QStringLiteral("DBLoginPWD"), kDefaultPassword)),
            iniPort(defaultPort)};
}

QString postgresString(const QString& host, const QString& dbName) {
    const Login login = iniLogin(kPostgresPort);
    return QStringLiteral("DRIVER={PostgreSQL Unicode};DATABASE=") +
           plainAttribute(QStringLiteral("DATABASE"), dbName) + QStringLiteral(";SERVER=") +
           plainAttribute(QStringLiteral("SERVER"), host) + QStringLiteral(";PORT=") + login.port +
           QStringLiteral(";UID=") + login.user + QStringLiteral(";PWD=") + login.password +
           QStringLiteral(";");
}

QString sqlServerString(const QString& host, const QString& dbName) {
    const Login login = iniLogin(kSqlServerPort);
    const QString server = plainAttribute(QStringLiteral("SERVER"), host);
#ifdef Q_OS_WIN
    const QString start =
        QStringLiteral("DRIVER={SQL Server};SERVER=") + server + QStringLiteral(",") + login.port;
#else
    const QString start =
        QStringLiteral("DRIVER={FreeTDS};SERVER=") + server + QStringLiteral(";PORT=") + login.port;
#endif
    QString text = start + QStringLiteral(";DATABASE=") +
                   plainAttribute(QStringLiteral("DATABASE"), dbName) + QStringLiteral(";UID=") +
                   login.user + QStringLiteral(";PWD=") + login.password + QStringLiteral(";");
#ifndef Q_OS_WIN
    // Without a fixed protocol version FreeTDS may hang on a silent server and retry the
    // login in a form that sends the password in the clear.
    text += QStringLiteral("TDS_Version=7.4;");
#endif
    return text;
}

// The connection string of dbName on the configured server; empty for a provider other than
// "SQL" and "POSTGRES".
QString serverConnectionString(const QString& dbName) {
    const QString host = liveSettings().DataSource.toUpper();
    const QString provider = liveSettings().Provider;
    if (provider == QLatin1String("SQL"))
        return sqlServerString(host, dbName);
    if (provider == QLatin1String("POSTGRES"))
        return postgresString(host, dbName);
    return {};
}

// What the driver said of a login that failed, in the operator's words. The texts are those
// of unixODBC, psqlODBC, FreeTDS and the SQL Server driver of Windows; the first that fits
// counts (a refused login also says that it could not connect).
QString connectCause(const QString& driverText, const QString& dbName) {
    const auto text = [](const char* pattern) {
        return QRegularExpression(QString::fromLatin1(pattern),
                                  QRegularExpression::CaseInsensitiveOption);
    };
    static const struct {
        QRegularExpression text;
        QString cause;
        bool namesDatabase = false; // the database asked for follows the cause
    } causes[] = {
        {text("can't open lib|data source name not found|specified driver could not be loaded"),
         QStringLiteral("找不到ODBC驅動程式")},
        {text("password authentication failed|login failed for user|no password supplied"),
         QStringLiteral("資料庫帳號或密碼錯誤")},
        {text("no pg_hba\\.conf entry"), QStringLiteral("資料庫主機不接受這台電腦的連線")},
        {text("database \"[^\"]*\" does not exist|cannot open database"),
         QStringLiteral("找不到資料庫"), true},
        {text("could not translate host name|unknown host|name or service not known"),
         QStringLiteral("找不到資料庫主機")},
        {text("timeout expired|timed out"), QStringLiteral("資料庫主機沒有回應")},
        {text("connection refused|unable to connect|could not connect|connection failed|"
              "unavailable or does not exist|does not exist or access denied|no route to host|"
              "network is unreachable|unexpected eof"),
         QStringLiteral("無法連線資料庫")},
    };
    for (const auto& known : causes)
        if (known.text.match(driverText).hasMatch())
            return known.namesDatabase ? known.cause + dbName : known.cause;
    return QStringLiteral("資料庫連線失敗");
}

// One second, in small steps that let the window's events run.
void pauseOneSecond() {
    for (int i = 0; i < 10; ++i) {
        WaitSeconds(0.1f);
        letEventsRun();
    }
}

} // namespace

Connection& headOffice() {
    // Never destroyed: it stays open until the process ends, after the Qt SQL registry.
    static Connection* connection = new Connection;
    return *connection;
}

Connection& storeConnection() {
    static Connection* connection = [] {
        auto* store = new Connection;
        // The tables of a store's database that a store day's export reads.
        store->setLoginTables({QStringLiteral("ocheck"), QStringLiteral("orderi"),
                               QStringLiteral("orderh"), QStringLiteral("menuitem"),
                               QStringLiteral("prodrpt"), QStringLiteral("prodi"),
                               QStringLiteral("xxcode")});
        return store;
    }();
    return *connection;
}

QString maskPassword(const QString& connectionString) {
    static const QRegularExpression password(
        QStringLiteral(R"(((?:^|;)\s*(?:PWD|Password)\s*=\s*)(\{(?:[^}]|\}\})*\}|[^;]*))"),
        QRegularExpression::CaseInsensitiveOption);
    return QString(connectionString).replace(password, QStringLiteral("\\1***"));
}

bool ConnectServer(const QString& dbName, Connection& conn, ConnectFailure* failure) {
    bool connected = false;
    ConnectFailure why;
    const bool ran = trapFailure(QStringLiteral("ConnectServer"), Record::Log, [&] {
        if (conn.isOpen())
            conn.close();
        const QString connectionString = serverConnectionString(dbName);
        if (connectionString.isEmpty()) {
            why.cause = QStringLiteral("資料庫種類設定錯誤(DBProvider=") + liveSettings().Provider +
                        QStringLiteral(",須為SQL或POSTGRES)");
            return;
        }
        if (!OpenConnection(connectionString, conn, 0, &why.driverText)) {
            why.cause = connectCause(why.driverText, dbName);
            WriteFGLog(QStringLiteral("連線"), QStringLiteral("連線POS主機資料庫失敗!") + dbName);
            return;
        }
        SetDBType();
        connected = true;
    });
    if (!ran && why.cause.isEmpty())
        why.cause = QStringLiteral("連線設定有誤,請看錯誤記錄檔(ConnectServer)");
    if (failure)
        *failure = why;
    return connected;
}

void ConnectAhead(const QString& dbName, Connection& conn) {
    try {
        const QString connectionString = serverConnectionString(dbName);
        if (!connectionString.isEmpty())
            conn.openAhead(connectionString, kLoginTimeoutSeconds);
    } catch (const Failure&) {
        // A name that makes no connection string is for ConnectServer to report.
    }
}

QString databaseServerAddress() {
    const bool sqlServer = liveSettings().Provider == QLatin1String("SQL");
    return liveSettings().DataSource.toUpper() + QLatin1Char(':') +
           iniPort(sqlServer ? kSqlServerPort : kPostgresPort);
}

bool OpenConnection(const QString& connectionString, Connection& conn, int commandTimeout,
                    QString* reason) {
    for (int retries = 0;; ++retries) {
        try {
            conn.close();
            conn.setConnectionString(connectionString);
            conn.setConnectionTimeout(kLoginTimeoutSeconds);
            conn.setCommandTimeout(commandTimeout);
            conn.open();
            return true;
        } catch (const Failure& failure) {
            if (retries == kRetries) {
                LogError(QStringLiteral("ConnectADO:") + maskPassword(connectionString),
                         failure.number(), failure.description());
                if (reason)
                    *reason = maskPassword(failure.description()).simplified(); // one line
                return false;
            }
            WriteLog(QStringLiteral("Retry count = ") + QString::number(retries + 1));
            pauseOneSecond();
        }
    }
}

namespace {

// The descriptions found while a CodeMemo lives, by the statement that read them.
std::unique_ptr<QHash<QString, QString>> s_codeMemo;

} // namespace

CodeMemo::CodeMemo() {
    s_codeMemo = std::make_unique<QHash<QString, QString>>();
}

CodeMemo::~CodeMemo() {
    s_codeMemo.reset();
}

bool getCodeDscp(const QString& codeType, const QString& code, QString& dscp, QString* remark) {
    bool found = false;
    trapFailure(QStringLiteral("getCodeDscp"), Record::Report, [&] {
        const QString sql = QStringLiteral("Select * ") + QStringLiteral(" from xxCODE ") +
                            keyCondition(QStringLiteral("CodeType"), codeType) +
                            QStringLiteral("   AND Code = ") + SqlQuote(code);
        // The memo holds descriptions only: an ask for the remark too goes to the server.
        const bool memo = s_codeMemo && !remark;
        if (memo) {
            const auto known = s_codeMemo->constFind(sql);
            if (known != s_codeMemo->constEnd()) {
                dscp = *known;
                found = true;
                return;
            }
        }
        Recordset rs = headOffice().execute(sql);
        if (!rs.atEnd()) {
            dscp = rs.text(QStringLiteral("Dscp"));
            if (remark)
                *remark = rs.text(QStringLiteral("Remark"));
            found = true;
            if (memo)
                s_codeMemo->insert(sql, dscp);
        }
    });
    return found;
}

bool getParamValue(const QString& paramID, QString& value) {
    bool found = false;
    trapFailure(QStringLiteral("getParamValue"), Record::Log, [&] {
        const QString condition = keyCondition(QStringLiteral("ParamID"), paramID);
        Recordset rs = headOffice().execute(QStringLiteral("Select * ") +
                                            QStringLiteral(" from xxPARAM") + condition);
        if (!rs.atEnd()) {
            value = rs.text(QStringLiteral("ParamValue"));
            found = !value.isEmpty();
        }
        rs.close();
    });
    return found;
}

bool DBTableExists(Connection* conn, const QString& table) {
    // The name goes into the statement as it is, so it must be a plain (schema.)table name.
    static const QRegularExpression name(
        QStringLiteral(R"(^[A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_]*)?$)"));
    if (!conn || !conn->isOpen() || !name.match(table).hasMatch())
        return false;
    try {
        conn->execute(QStringLiteral("Select count(*) from ") + table +
                      QStringLiteral(" Where 1 <> 1 "));
        return true;
    } catch (const Failure&) {
        return false;
    }
}

void UpdateDB() {
    try {
        headOffice().execute(
            QStringLiteral("ALTER TABLE xxcode ALTER code TYPE character varying(20)"));
    } catch (const Failure&) {
        WriteFGLog(QStringLiteral("系統錯誤"), QStringLiteral("更新xxCode.code長度到20碼失敗"));
    }
}

void AddField_MatIO() {
    for (const QString& sql : poHeadColumnsSql()) {
        try {
            headOffice().execute(sql);
        } catch (const Failure&) {
            // The columns exist after the first run; nothing else can be done about it here.
        }
    }
}
