#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class Connection;

// The ERP item codes of one store day's files (or one order file), as the server matches
// them: the names are joined to the menu table, so that the column's own collation and
// padding decide which rows belong to a name, and the answers are kept per connection.
// When the rows of a name carry different codes, the name is asked again on its own and
// the first row the server returns counts. A name without code gives "0000" and enters the
// missing-item list at its lookup, so in the order of the lines that use it. A failing query
// throws Failure: it ends the export that asked.
class ItemCodes {
  public:
    // Asks the server, in one statement, for the codes of those names not yet asked on conn.
    void ask(Connection& conn, const QStringList& names);
    // The code of the name; a name not yet asked is asked alone. Throws Failure, naming the
    // item, for a code that would break the records it goes into (breaksRecord).
    QString lookup(Connection& conn, const QString& itemName);

  private:
    // Per connection: the server's answer for each name asked, none when it has no code.
    QHash<const Connection*, QHash<QString, std::optional<QString>>> m_answers;
};
