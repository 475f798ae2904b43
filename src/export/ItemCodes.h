#pragma once

#include <QHash>
#include <QString>

class Connection;

// The item codes of one store day: LookupItemCode runs once per item name and connection, and
// its answer serves every later line of that name. A name without code therefore enters the
// missing-item list at its first line, as it always did; its later lines carry "0000" too.
class ItemCodes {
  public:
    QString lookup(Connection& conn, const QString& itemName);

  private:
    QHash<const Connection*, QHash<QString, QString>> m_codes;
};
