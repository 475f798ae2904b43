/*
 * Holds the one shared list of item rows and gives the path of ItemErr.csv; addMissing, setRows
 * and clearing a non-empty list emit changed().
 */
#include "items/ItemErrList.h"

#include "common/Globals.h"
#include "common/Paths.h"

ItemErrList& ItemErrList::instance() {
    static ItemErrList list;
    return list;
}

void ItemErrList::addMissing(const QString& name) {
    // Names compare exactly, so one differing only in case or spacing is appended again.
    for (const ItemErrRow& row : m_rows)
        if (row.name == name)
            return;
    m_rows.append({name, QString()});
    emit changed();
}

void ItemErrList::setRows(const QList<ItemErrRow>& rows) {
    m_rows = rows;
    emit changed();
}

void ItemErrList::clear() {
    if (m_rows.isEmpty())
        return;
    m_rows.clear();
    emit changed();
}

QString itemErrFile() {
    return joinPath(programFolder(), QStringLiteral("ItemErr.csv"));
}
