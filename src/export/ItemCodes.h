#pragma once

#include <QHash>
#include <QString>

class Connection;

// The ERP item codes of one store day's files (or one order file): the menu table of a
// connection is read once, at the first lookup on it. A name matches the menu rows of the
// same text, spaces around it trimmed; of several rows with a code, the first the server
// returns counts. A name without code gives "0000" and enters the missing-item list at its
// first lookup on a connection, so in the order of the lines that first use it. A failing
// query throws Failure: it ends the export that asked.
class ItemCodes {
  public:
    QString lookup(Connection& conn, const QString& itemName);

  private:
    QHash<const Connection*, QHash<QString, QString>> m_menus; // the menu table as read
    QHash<const Connection*, QHash<QString, QString>> m_codes; // the answer per name asked
};
