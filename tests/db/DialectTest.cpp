/*
 * Pins the SQL dialect that SetDBType chooses and the literal builders that depend on it. Each
 * case builds a Connection inside a ScratchFolder and calls SetDBType, then reads the process-wide
 * dialect() and globals() that call fills, so every check must follow its own SetDBType call.
 * QuotDate, SqlQuote and maskPassword are checked as plain text functions. SqlLiterals then sends
 * the built literals to a fresh kTestDb, so the server confirms they match the rows they describe.
 * The check without a head-office connection runs in a child process, where no earlier test has
 * opened one.
 */
#include "db/Dialect.h"
#include "DbTestSupport.h"
#include "PgOnlyForms.h"
#include "QStringPrinter.h"
#include "common/Cp950.h"
#include "common/Globals.h"
#include "db/Connection.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// The connection string is searched for a provider or driver name, and every dialect except
// PostgreSQL shares the @@IDENTITY query, while PostgreSQL reads lastval(). For example,
// "Provider=MSDASQL;DSN=pos;" names no PostgreSQL, yet it still gives PG_SQL, now() and the '
// quote.
TEST(SetDBType, ChoosesTheDialectByProviderName) {
    const QString identity = " SELECT @@IDENTITY AS 'NewRNo' ";
    struct Case {
        QString connectionString, type, dbType, nowFunc, dateQuote, identitySql;
    } cases[] = {
        {"DRIVER={FreeTDS};SERVER=H;PORT=1433;DATABASE=CNTR;UID=u;PWD=p;TDS_Version=7.4;", "",
         "MS_SQL", "getDate()", "'", identity},
        {"Provider=SQLOLEDB;data source=H;", "", "MS_SQL", "getDate()", "'", identity},
        {"Provider=MSDAORA;data source=H;", "", "ORACLE", "SYSDATE", "TO_DATE", identity},
        {"DRIVER={PostgreSQL Unicode};DATABASE=CNTR;SERVER=H;PORT=5432;UID=u;PWD=p;", "", "PG_SQL",
         "now()", "'", " SELECT lastval() AS NewRNo "},
        {"Provider=MSDASQL;DSN=pos;", "", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;", "", "ACCESS", "now()", "#",
         identity},
        {"Provider=SQLNCLI11;Server=H;", "", "SQL_DB", "getDate()", "'", identity},
        // "PostgreSQL" anywhere after the first character wins over the provider...
        {"Provider=SQLOLEDB;Driver=postgresql;", "", "PG_SQL", "now()", "'",
         " SELECT lastval() AS NewRNo "},
        // ...but not at the very start of the string.
        {"PostgreSQL=1;Provider=SQLOLEDB;", "", "MS_SQL", "getDate()", "'", identity},
        // A type code given by the caller replaces the one found.
        {"DRIVER={PostgreSQL Unicode};", "MSDAORA", "ORACLE", "SYSDATE", "TO_DATE", identity},
        {"Provider=SQLOLEDB;", "POSTGRE", "PG_SQL", "now()", "'", " SELECT lastval() AS NewRNo "},
        {"Provider=SQLOLEDB;", "OTHER", "SQL_DB", "getDate()", "'", identity},
    };
    // A new ScratchFolder and Connection per case keep one case's state from leaking into the
    // next, and the label names the input so a failure shows which string and type code caused it.
    for (const Case& c : cases) {
        ScratchFolder folder;
        Connection conn;
        conn.setConnectionString(c.connectionString);
        // An empty type lets the connection string decide. A non-empty one replaces the code
        // found: MSDAORA overrides a PostgreSQL driver, and an unknown code such as OTHER falls to
        // SQL_DB.
        SetDBType(&conn, c.type);
        const std::string label = c.connectionString.toStdString() + " " + c.type.toStdString();
        EXPECT_EQ(dialect().DBType, c.dbType) << label;
        EXPECT_EQ(dialect().NowFunc, c.nowFunc) << label;
        // DateQuote sits in globals() rather than in dialect(), so SetDBType has to write both:
        // ACCESS gets #, ORACLE the TO_DATE wrapper, and the others '.
        EXPECT_EQ(globals().DateQuote, c.dateQuote) << label;
        EXPECT_EQ(dialect().IdentitySQL, c.identitySql) << label;
    }
}

// The statements whose text depends on the dialect, pinned per dialect; none of SQL Server's
// holds a form that only PostgreSQL reads.
TEST(DialectStatements, EachDialectBuildsItsOwnForms) {
    // The type code goes straight to SetDBType, and the neutral "DSN=pos;" string leaves the
    // choice entirely to it.
    struct Case {
        QString typeCode;
        QString dbType, now, identity, erpLog, erpItem;
        QStringList poHead;
        QString codeCondition;
    } cases[] = {
        {"SQLOLED",
         "MS_SQL",
         "getDate()",
         " SELECT @@IDENTITY AS 'NewRNo' ",
         " CREATE TABLE ERPLog ( RNo int IDENTITY (1, 1) NOT NULL , StoreID nvarchar (12)  NULL  ,"
         " OPDate datetime null  ,  LastDate datetime NULL   , ExportCount int null  , RecCount "
         "int null  , CheckAmt money null  , LastTxnTime datetime NULL  , Remark nvarchar (40)  "
         "NULL  , FileDate datetime NULL , CONSTRAINT [PKeyUCardLog] PRIMARY KEY ([RNo]) ) ",
         "CREATE TABLE ERP_Item ( RNo int IDENTITY(1,1) PRIMARY KEY  , ItemCode varchar (20)  NULL"
         " , ItemName varchar (40)  NULL , price1  numeric(15,4) NULL, price2  numeric(15,4) NULL"
         " , price3  numeric(15,4) NULL, Remark varchar (40)  NULL , StoreID varchar (12)  NULL ,"
         " FileDate datetime NULL , UpdDate datetime NULL  ) ",
         {"ALTER TABLE PO_H ADD SendFlag datetime NULL ",
          "ALTER TABLE PO_H ADD SendTime nvarchar (150) NULL "},
         " WHERE CodeType = 'StoreNo'"},
        {"POSTGRE",
         "PG_SQL",
         "now()",
         " SELECT lastval() AS NewRNo ",
         " CREATE TABLE ERPLog ( RNo serial PRIMARY KEY , StoreID varchar (12)  NULL  , OPDate "
         "date NULL  , LastDate timestamp NULL , ExportCount integer NULL , RecCount integer NULL "
         " , CheckAmt numeric(15,4) NULL , LastTxnTime timestamp NULL  , Remark varchar (40)  "
         "NULL  , filedate timestamp NULL )",
         "CREATE TABLE ERP_Item ( RNo serial PRIMARY KEY  , ItemCode varchar (20)  NULL , "
         "ItemName varchar (40)  NULL , price1  numeric(15,4) NULL, price2  numeric(15,4) NULL , "
         "price3  numeric(15,4) NULL, Remark varchar (40)  NULL , StoreID varchar (12)  NULL , "
         "FileDate timestamp NULL , UpdDate timestamp NULL  ) ",
         {"ALTER TABLE PO_H ADD COLUMN SendFlag timestamp NULL",
          "ALTER TABLE PO_H ADD COLUMN SendTime varchar (150) NULL"},
         " WHERE upper(CodeType) = 'STORENO'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dbType.toStdString());
        ScratchFolder folder;
        Connection conn;
        conn.setConnectionString("DSN=pos;");
        SetDBType(&conn, c.typeCode);
        // ASSERT ends the whole test, not just this case, when the dialect differs, since every
        // later expectation assumes it.
        ASSERT_EQ(dialect().DBType, c.dbType);
        EXPECT_EQ(dialect().NowFunc, c.now);
        EXPECT_EQ(dialect().IdentitySQL, c.identity);
        EXPECT_EQ(erpLogTableSql(), c.erpLog);
        EXPECT_EQ(erpItemTableSql(), c.erpItem);
        EXPECT_EQ(poHeadColumnsSql(), c.poHead);
        // PostgreSQL compares case-blind by upper-casing both the column and the value, while SQL
        // Server compares them as written.
        EXPECT_EQ(keyCondition("CodeType", "StoreNo"), c.codeCondition);
        // QuotDate and textsTable give the same text under both dialects, so their expectations
        // are not part of the case table.
        EXPECT_EQ(QuotDate(QDateTime(QDate(2024, 5, 3), QTime(8, 0))), "'2024/05/03 08:00:00'");
        // Items are numbered from 0 in order, outer spaces are trimmed and inner quotes doubled,
        // so "O'Neil " becomes 'O''Neil'.
        EXPECT_EQ(textsTable({"Coke", "O'Neil "}),
                  " ( values (0, 'Coke') , (1, 'O''Neil') ) as v (n, name) ");
        // Only SQL Server's statements are scanned for PostgreSQL-only forms.
        if (c.dbType != "MS_SQL")
            continue;
        // Every dialect-dependent text of SQL Server, each PO_H column statement included, must
        // give an empty list from pgOnlyForms, which means none of those forms was found.
        for (const QString& sql : QStringList({dialect().NowFunc, dialect().IdentitySQL,
                                               erpLogTableSql(), erpItemTableSql(),
                                               keyCondition("CodeType", "StoreNo"),
                                               textsTable({"a"})}) +
                                      poHeadColumnsSql())
            EXPECT_EQ(pgOnlyForms(sql), QStringList()) << sql.toStdString();
    }
}

// Before the service has ever connected there is no head-office connection: the operator
// gets the warning box and the dialect stays as it was.
bool reportsWithoutAHeadOfficeConnection() {
    ScratchFolder folder;
    CollectingWarningBox box;
    // A known dialect is seeded so a change would show. With no connection given, SetDBType has to
    // use the head-office one, which is not open yet here.
    dialect() = {"MS_SQL", "getDate()", "x"};
    SetDBType();
    const bool kept = dialect().DBType == "MS_SQL" && globals().DateQuote == "'";
    // The report must reach the warning box exactly once, with its routine name, and also land in
    // the error file named in globals(), which is read back as CP950 text.
    return kept && box.shown.size() == 1 &&
           box.shown[0].startsWith("處理程序: (basADODB_SetDBType)") &&
           fromCp950(readBytes(globals().ErrFile)).contains("basADODB_SetDBType");
}

// Runs in a fresh process, where no other test has touched the head-office connection.
TEST(SetDBType, WithoutAHeadOfficeConnectionReportsAndKeepsTheDialect) {
    // The threadsafe style re-runs the test binary for the child, so it starts with no head-office
    // connection left by other tests. The exit code carries the boolean result back to the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(reportsWithoutAHeadOfficeConnection() ? 0 : 1),
                ::testing::ExitedWithCode(0), "");
}

// DateQuote is set directly in each case, so QuotDate is checked apart from SetDBType. Dates may
// use / or -, single-digit parts and outer spaces. Nonzero milliseconds are kept to three digits
// only with the ' quote, while # and TO_DATE drop them. Any text that is not a complete valid
// date, such as 2024/02/30 or an hour of 25, becomes the bare NULL keyword.
TEST(QuotDate, GivesTheDialectsLiteralOrNull) {
    struct Case {
        QString value, dateQuote, expected;
    } cases[] = {
        {"2024/05/01 14:05:09", "'", "'2024/05/01 14:05:09'"},
        {"2024/05/01", "'", "'2024/05/01 00:00:00'"},
        {"2024-05-03 14:25", "'", "'2024/05/03 14:25:00'"},
        {"2024/5/3", "'", "'2024/05/03 00:00:00'"},
        {" 2024/05/01 ", "'", "'2024/05/01 00:00:00'"},
        // Milliseconds as SQL Server's datetime and PostgreSQL read them.
        {"2024/05/01 14:05:09.500", "'", "'2024/05/01 14:05:09.500'"},
        {"2024-03-05 08:00:00.5", "'", "'2024/03/05 08:00:00.500'"},
        {"2024/05/01 00:00:00.003", "'", "'2024/05/01 00:00:00.003'"},
        {"2024/05/01 14:05:09.000", "'", "'2024/05/01 14:05:09'"},
        {"2024/05/01 14:05:09", "#", "#2024/05/01 14:05:09#"},
        {"2024/05/01 14:05:09.5", "#", "#2024/05/01 14:05:09#"},
        {"2024/05/01 14:05:09", "TO_DATE",
         "TO_DATE('2024/05/01 14:05:09','YYYY/MM/DD HH24:MI:SS')"},
        {"2024/05/01 14:05:09.5", "TO_DATE",
         "TO_DATE('2024/05/01 14:05:09','YYYY/MM/DD HH24:MI:SS')"},
        {"not a date", "'", "NULL"},
        {"", "'", "NULL"},
        {"2024/02/30", "'", "NULL"},
        {"2024/05/01 25:00:00", "'", "NULL"},
        {"20240501", "'", "NULL"},
        {"2024/05/01'; drop table store; --", "'", "NULL"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        globals().DateQuote = c.dateQuote;
        EXPECT_EQ(QuotDate(c.value), c.expected) << c.value.toStdString();
    }
    // The QDateTime overload writes the same text, and an invalid QDateTime also gives NULL.
    ScratchFolder folder;
    EXPECT_EQ(QuotDate(QDateTime(QDate(2024, 5, 1), QTime(14, 5, 9))), "'2024/05/01 14:05:09'");
    EXPECT_EQ(QuotDate(QDateTime()), "NULL");
}

// Spaces at the ends are trimmed but tabs are kept, and every quote is doubled. Empty or null text
// gives ''. For example, " ' " trims to ' and doubles to ''''.
TEST(SqlQuote, DoublesQuotesAndTrimsSpaces) {
    struct Case {
        QString value, expected;
    } cases[] = {
        {"O'Neil", "'O''Neil'"},    {"  ", "''"},         {"", "''"},      {QString(), "''"},
        {" a b ", "'a b'"},         {"'", "''''"},        {" ' ", "''''"}, {"\tx\t", "'\tx\t'"},
        {"總部測試", "'總部測試'"}, {"a''b", "'a''''b'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SqlQuote(c.value), c.expected) << c.value.toStdString();
}

// The value after PWD or Password becomes *** in any letter case and with spaces around the =. A
// braced value may hold ; and a doubled }} and ends at the single }, so "SERVER=H;" after it
// survives.
TEST(MaskPassword, HidesEveryPasswordForm) {
    struct Case {
        QString connectionString, expected;
    } cases[] = {
        {"DRIVER={PostgreSQL Unicode};DATABASE=CNTR;SERVER=H;PORT=5432;UID=IDSA;PWD=8305;",
         "DRIVER={PostgreSQL Unicode};DATABASE=CNTR;SERVER=H;PORT=5432;UID=IDSA;PWD=***;"},
        {"Provider=SQLOLEDB;User ID=IDSA;Password=8305;",
         "Provider=SQLOLEDB;User ID=IDSA;Password=***;"},
        {"UID=a;pwd = secret", "UID=a;pwd = ***"},
        {"UID=a;PWD={se;cr}}et};SERVER=H;", "UID=a;PWD=***;SERVER=H;"},
        {"PWD=x;", "PWD=***;"},
        {"DSN=pos;", "DSN=pos;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(maskPassword(c.connectionString), c.expected) << c.connectionString.toStdString();
}

// The literals work on the real server: a date read back as text finds its row again, a
// value that is no date matches nothing, and quoted text arrives unchanged.
using SqlLiterals = ServerTest;

// psql inserts the row outside the Connection, so the dates are read back as the driver renders
// them before being quoted again.
TEST_F(SqlLiterals, RoundTripThroughTheServer) {
    psql(kTestDb, "insert into m_check (storeid, opdate, filedate) values "
                  "('A01', '2024-05-03', '2024-05-03 14:25:36');");
    Connection& ho = headOffice();

    Recordset rs = ho.execute("select opdate, filedate from m_check");
    const QString opdate = rs.text("OPDate");
    const QString filedate = rs.text("FileDate");
    rs.close();
    // Each condition must match exactly its count of rows. A date read back as text must make a
    // literal that the server finds equal, "= NULL" matches nothing, and 2024/05/04 is later than
    // the stored 2024-05-03.
    struct Case {
        QString condition, count;
    } cases[] = {
        {"opdate = " + QuotDate(opdate), "1"},
        {"filedate = " + QuotDate(filedate), "1"},
        {"opdate = " + QuotDate("not a date"), "0"},
        {"opdate >= " + QuotDate("2024/05/04"), "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ho.execute("select count(*) from m_check where " + c.condition).text(0), c.count)
            << c.condition.toStdString();

    // The text holds a quote, a semicolon, a comment marker, a backslash and outer spaces. Once
    // stored through SqlQuote, it must come back only trimmed, and store must still hold its
    // single row.
    const QString awkward = " O'Neil's 店; drop table store; -- \\ ";
    ho.execute("insert into store (storeid, storename) values ('A01', " + SqlQuote(awkward) + ")");
    EXPECT_EQ(ho.execute("select storename from store").text(0), awkward.trimmed());
    EXPECT_EQ(psqlRows(kTestDb, "select count(*) from store"), "1");
}

} // namespace
