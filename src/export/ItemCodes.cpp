#include "export/ItemCodes.h"

#include "export/TxnFile.h"

QString ItemCodes::lookup(Connection& conn, const QString& itemName) {
    QHash<QString, QString>& codes = m_codes[&conn];
    const auto known = codes.constFind(itemName);
    if (known != codes.constEnd())
        return *known;
    const QString code = LookupItemCode(conn, itemName);
    codes.insert(itemName, code);
    return code;
}
