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

// The UTF-16 little-endian bytes of text, as the menu files hold them.
inline QByteArray utf16le(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}
