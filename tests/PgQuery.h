#pragma once

#include "QStringPrinter.h"

#include "db/Connection.h"
#include "db/Database.h"

#include <QStringList>

// The rows of a query on database db of the test server, each row's fields (as the
// program reads them) joined by "|".
inline QStringList pgRows(const QString& db, const QString& sql) {
    Connection conn;
    QStringList rows;
    if (!ConnectServer(db, conn))
        return {QStringLiteral("no connection to ") + db};
    for (Recordset rs = conn.execute(sql); !rs.atEnd(); rs.moveNext()) {
        QStringList fields;
        for (int i = 0; i < rs.fieldCount(); ++i)
            fields.append(rs.text(i));
        rows.append(fields.join(QLatin1Char('|')));
    }
    return rows;
}

// The statements that put one sale into a store database: check checkNo of 100 on opDate
// (YYYY-MM-DD), paid in cash, with one line of 雞腿飯.
inline QString oneSaleSql(const QString& checkNo, const QString& opDate) {
    return QStringLiteral(
               "insert into ocheck (checkno, opdate, checkamt, cashamt, service, discount,"
               " billtime, payamt1, payamt2, payamt3, payamt4, custtotal, remark, paytype, tax,"
               " shiftid, userid, posid, vipno, delmark) values "
               "('%1', '%2', 100, 100, 0, 0, '14:25:36', 0, 0, 0, 0, 2, '', '1', 5,"
               " '1', '店長', '01', '', '');"
               "insert into orderi (refcheckno, itemname, price, pricetype, qty, amt) values"
               " ('%1', '雞腿飯', 100, 'N', 1, 100);")
        .arg(checkNo, opDate);
}

// The UTF-16 little-endian bytes of text, as the menu files hold them.
inline QByteArray utf16le(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}
