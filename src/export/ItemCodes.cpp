#include "export/ItemCodes.h"

#include "db/Connection.h"
#include "db/Dialect.h"
#include "items/ItemErrList.h"

namespace {

// Name -> code of every menu row with a code; the first row of a name counts.
QHash<QString, QString> menuCodes(Connection& conn) {
    QHash<QString, QString> codes;
    Recordset rs = conn.execute(QStringLiteral("select itemname , itemcode from menuitem ") +
                                QStringLiteral(" where itemcode <> '' "));
    for (; !rs.atEnd(); rs.moveNext()) {
        const QString name = rs.text(QStringLiteral("itemname"));
        if (!rs.value(QStringLiteral("itemname")).isNull() && !codes.contains(name))
            codes.insert(name, rs.text(QStringLiteral("itemcode")));
    }
    return codes;
}

} // namespace

QString ItemCodes::lookup(Connection& conn, const QString& itemName) {
    QHash<QString, QString>& answers = m_codes[&conn];
    const auto known = answers.constFind(itemName);
    if (known != answers.constEnd())
        return *known;
    auto menu = m_menus.find(&conn);
    if (menu == m_menus.end())
        menu = m_menus.insert(&conn, menuCodes(conn));
    QString code = menu->value(boundText(itemName));
    if (code.isNull()) {
        ItemErrList::instance().addMissing(itemName);
        code = QStringLiteral("0000");
    }
    answers.insert(itemName, code);
    return code;
}
