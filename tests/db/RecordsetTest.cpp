/*
 * Checks Recordset, the result of headOffice().execute, against a live test database that psql
 * fills. One test builds a one-row table with a column for each case, then reads every cell back
 * by a mixed-case name and by position and compares the text. The other tests walk rows with atEnd
 * and moveNext and check field names and counts. They also expect each misuse to throw a Failure
 * with a specific number. The ServerTest fixture supplies kTestDb and its store table.
 */
#include "DbTestSupport.h"
#include "common/Failure.h"
#include "db/Connection.h"

#include <gtest/gtest.h>

namespace {

using RecordsetTest = ServerTest;

// Every column type the POS tables use, read back through Recordset::text.
TEST_F(RecordsetTest, ReadsEveryColumnTypeAsTheProgramsText) {
    // Each case pairs a column type with the SQL literal inserted into it and the text
    // Recordset::text must give back. The case's index becomes its column name, Col0, Col1 and so
    // on.
    struct Case {
        const char* type;
        const char* literal;
        QString expected;
    } cases[] = {
        {"date", "'2024-05-03'", "2024/05/03"},
        {"timestamp", "'2024-05-03 00:00:00'", "2024/05/03"},
        {"timestamp", "'2024-05-03 00:00:01'", "2024/05/03 00:00:01"},
        {"timestamp", "'2024-05-03 14:25:36'", "2024/05/03 14:25:36"},
        // The fraction stays: the text addresses the row's own instant.
        {"timestamp", "'2024-12-31 23:59:59.75'", "2024/12/31 23:59:59.750"},
        {"numeric(15,4)", "12.5", "12.5"},
        {"numeric(15,4)", "100", "100"},
        {"numeric(15,4)", "-3.25", "-3.25"},
        {"numeric(15,4)", "0", "0"},
        {"numeric(15,4)", "-0.0001", "-0.0001"},
        {"numeric(15,4)", "12345678901.1234", "12345678901.1234"},
        {"integer", "7", "7"},
        {"integer", "-120", "-120"},
        {"bigint", "70000000000", "70000000000"},
        {"double precision", "1.5", "1.5"},
        {"double precision", "0.1", "0.1"},
        {"double precision", "1e20", "100000000000000000000"},
        {"double precision", "1.23456789012345678", "1.23456789012346"},
        {"double precision", "-2.5e-7", "-0.00000025"},
        {"numeric(15,4)", "NULL", ""},
        {"integer", "NULL", ""},
        {"date", "NULL", ""},
        {"timestamp", "NULL", ""},
        {"varchar(40)", "NULL", ""},
        {"varchar(40)", "'訂金抵扣'", "訂金抵扣"},
        {"varchar(40)", "''", ""},
        // Text that looks like a number or a date is text: it is never reformatted.
        {"varchar(40)", "'12.5000'", "12.5000"},
        {"varchar(40)", "'2024-05-03'", "2024-05-03"},
        {"varchar(8)", "'14:25:36'", "14:25:36"},
        {"timestamp", "'2024-05-03 00:00:00.5'", "2024/05/03 00:00:00.500"},
    };
    // Builds the column list and the value list in one pass, so the table gets one column per case
    // and exactly one row. The first two cases give "Col0 date, Col1 timestamp" and "'2024-05-03',
    // '2024-05-03 00:00:00'".
    QString columns, values;
    int i = 0;
    for (const Case& c : cases) {
        // The separator is empty only for index 0, so neither list starts with a comma.
        columns += QStringLiteral("%1Col%2 %3").arg(i ? ", " : "").arg(i).arg(c.type);
        values += QStringLiteral("%1%2").arg(i ? ", " : "").arg(c.literal);
        ++i;
    }
    psql(kTestDb,
         "create table reading (" + columns + "); insert into reading values (" + values + ");");

    // select * returns the columns in creation order, which is what lets text(i) by position match
    // case i.
    Recordset rs = headOffice().execute("select * from reading");
    ASSERT_FALSE(rs.atEnd());
    i = 0;
    for (const Case& c : cases) {
        // The server names the columns in lower case; the program asks in mixed case.
        EXPECT_EQ(rs.text(QStringLiteral("COL%1").arg(i)), c.expected)
            << c.type << " " << c.literal;
        // The same cell read by position must agree with the read by name.
        EXPECT_EQ(rs.text(i), c.expected) << "by position: " << c.type << " " << c.literal;
        ++i;
    }
    // Column 19 is the numeric NULL case. text gives "" for it, but value still reports it as
    // null, so the two can be told apart.
    EXPECT_TRUE(rs.value(QStringLiteral("col19")).isNull());
}

TEST_F(RecordsetTest, WalksRowsForwardAndNamesFields) {
    // The three stores are inserted out of listno order, and the third has a NULL compno.
    psql(kTestDb, "insert into store (storeid, compno, zoneno, listno) values "
                  "('A01', 'S001', 'N', 2), ('A02', 'S002', 'N', 1), ('A03', NULL, 'S', 3);");
    Recordset rs =
        headOffice().execute("select StoreID, CompNo, ListNo from store order by listno");
    ASSERT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.fieldName(0), "storeid");
    EXPECT_EQ(rs.fieldName(2), "listno");
    QStringList seen;
    // Rows arrive in listno order 1, 2, 3, so A02 comes first. The NULL compno reads as an empty
    // segment in "A03//3".
    for (; !rs.atEnd(); rs.moveNext())
        seen << rs.text("storeID") + "/" + rs.text("COMPNO") + "/" + rs.text(2);
    EXPECT_EQ(seen, QStringList({"A02/S002/1", "A01/S001/2", "A03//3"}));

    // At the end no field can be read, and moving on is an error, not a wrap-around.
    struct Misuse {
        const char* what;
        std::function<void()> call;
        // number is the Failure::number each misuse must carry.
        long number;
    } misuses[] = {
        {"text at end", [&] { rs.text("storeid"); }, 3021},
        {"move past end", [&] { rs.moveNext(); }, 3021},
        {"unknown field", [&] { rs.text("nosuch"); }, 3265},
        {"position out of range", [&] { rs.value(3); }, 3265},
    };
    // Every call runs against the recordset that is now at its end. Reading or moving there gives
    // 3021. A bad name or position still gives 3265 rather than 3021: position 3 fails because
    // only 0 to 2 exist.
    for (const Misuse& m : misuses) {
        try {
            m.call();
            // Reached only when the call returned normally. ADD_FAILURE records that and the loop
            // goes on to the next misuse.
            ADD_FAILURE() << m.what << " did not fail";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), m.number) << m.what;
        }
    }
}

TEST_F(RecordsetTest, EmptyResultIsAtEndAtOnce) {
    // No store matches, so the recordset starts at its end but still knows the table's columns.
    Recordset rs = headOffice().execute("select * from store where storeid = 'none'");
    EXPECT_TRUE(rs.atEnd());
    EXPECT_EQ(rs.fieldCount(), 5);
    // After close, atEnd stays true and fieldCount drops to zero.
    rs.close();
    EXPECT_TRUE(rs.atEnd());
    EXPECT_EQ(rs.fieldCount(), 0);
}

TEST_F(RecordsetTest, UnknownFieldOnARowFailsWithItsName) {
    psql(kTestDb, "insert into store (storeid) values ('A01');");
    Recordset rs = headOffice().execute("select storeid from store");
    ASSERT_FALSE(rs.atEnd());
    try {
        // store does have a compno column, but the query selected only storeid, so this recordset
        // does not know the name.
        rs.text("CompNo");
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 3265);
        // The description must carry the name exactly as asked, in its mixed case.
        EXPECT_TRUE(f.description().contains("CompNo"));
    }
}

} // namespace
