#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

// A query result read forward, positioned on its first row when it has one. It holds all its
// rows, read before the next statement can run on the connection, so a caller may run other
// statements on the same connection while it walks them: no driver has to keep two results
// of one connection active. Reading a field of a missing column, or any field at the end,
// throws Failure.
class Recordset {
  public:
    Recordset();
    // Reads every row of query's result; a failure of the driver while reading throws.
    explicit Recordset(QSqlQuery& query);

    bool atEnd() const;
    void moveNext();

    // The field as the program's text: NULL empty, numbers plain decimal (12.5000 -> 12.5),
    // dates "YYYY/MM/DD" plus " hh:mm:ss" when the time of day is not midnight (and ".zzz"
    // when it has milliseconds).
    QString text(const QString& name) const;
    QString text(int position) const;
    QVariant value(const QString& name) const; // names match without regard to case
    QVariant value(int position) const;
    // The column's text in every row, wherever the result stands.
    QStringList texts(const QString& name) const;

    int fieldCount() const;
    QString fieldName(int position) const;
    void close();

  private:
    int position(const QString& name) const;

    QSqlRecord m_fields;
    QList<QVariant> m_values; // row after row, fieldCount() values each
    qsizetype m_row = 0;
    qsizetype m_rows = 0;
};
