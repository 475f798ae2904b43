/*
 * Gives the ERP item code of each item name and keeps the answers per connection. ask() matches a
 * batch of names in one query and stores every answer, including none. lookup() asks for a single
 * name on a miss.
 */
#include "export/ItemCodes.h"

#include "common/Failure.h"
#include "common/RecordField.h"
#include "db/Connection.h"
#include "db/Dialect.h"
#include "items/ItemErrList.h"

#include <QSet>

namespace {

// The first code the server gives for the name alone.
std::optional<QString> codeOfName(Connection& conn, const QString& name) {
    Recordset rs = conn.execute(QStringLiteral("select itemcode from menuitem ") +
                                QStringLiteral(" where itemname = ") + SqlQuote(name) +
                                QStringLiteral(" and itemcode <> '' "));
    if (rs.atEnd())
        return std::nullopt;
    return rs.text(QStringLiteral("itemcode"));
}

} // namespace

void ItemCodes::ask(Connection& conn, const QStringList& names) {
    // Indexing creates the connection's table on first use.
    QHash<QString, std::optional<QString>>& answers = m_answers[&conn];
    QStringList asked;
    QSet<QString> seen;
    for (const QString& name : names) {
        // A name is sent once, even when it repeats in the list or already has an answer.
        if (!answers.contains(name) && !seen.contains(name)) {
            seen.insert(name);
            asked.append(name);
        }
    }
    if (asked.isEmpty())
        return;
    QList<std::optional<QString>> codes(asked.size());
    QList<bool> ambiguous(asked.size(), false);
    Recordset rs = conn.execute(QStringLiteral("select v.n , m.itemcode from ") +
                                textsTable(asked) +
                                QStringLiteral(" join menuitem m on m.itemname = v.name ") +
                                QStringLiteral(" where m.itemcode <> '' "));
    for (; !rs.atEnd(); rs.moveNext()) {
        // n is the name's position in asked, as the texts table numbers it; out-of-range numbers
        // are ignored.
        const qsizetype n = rs.text(QStringLiteral("n")).toLongLong();
        if (n < 0 || n >= asked.size())
            continue;
        const QString code = rs.text(QStringLiteral("itemcode"));
        // The first code seen is kept; a later, different code marks the name for a separate
        // query.
        if (!codes.at(n))
            codes[n] = code;
        else if (*codes.at(n) != code)
            ambiguous[n] = true;
    }
    // A name with no code is stored as none, so it is not asked again on this connection.
    for (qsizetype n = 0; n < asked.size(); ++n)
        answers.insert(asked.at(n), ambiguous.at(n) ? codeOfName(conn, asked.at(n)) : codes.at(n));
}

QString ItemCodes::lookup(Connection& conn, const QString& itemName) {
    // Every line looks its name up: the answer is nearly always there already.
    if (!m_answers[&conn].contains(itemName))
        ask(conn, {itemName});
    const std::optional<QString> code = m_answers[&conn].value(itemName);
    // Written, such a code would shift the fields of every record of the item.
    if (code && breaksRecord(*code))
        throw Failure(5, QStringLiteral("品項[") + itemName + QStringLiteral("]的代碼[") + *code +
                             u']' + kBreaksRecord + QStringLiteral(",請在資料修正改正"));
    if (code)
        return *code;
    // Each lookup of a name without a code adds it to the missing list again and yields "0000".
    ItemErrList::instance().addMissing(itemName);
    return QStringLiteral("0000");
}
