#pragma once

#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <memory>

class QSqlQuery;

// A forward-only query result, positioned on its first row when it has one.
// Reading a field of a missing column, or any field at the end, throws Failure.
class Recordset {
  public:
    Recordset();
    explicit Recordset(std::unique_ptr<QSqlQuery> query);
    Recordset(Recordset&&) noexcept;
    Recordset& operator=(Recordset&&) noexcept;
    ~Recordset();

    bool atEnd() const;
    void moveNext();

    // The field as the program's text: NULL empty, numbers plain decimal (12.5000 -> 12.5),
    // dates "YYYY/MM/DD" plus " hh:mm:ss" when the time of day is not midnight.
    QString text(const QString& name) const;
    QString text(int position) const;
    QVariant value(const QString& name) const; // names match without regard to case
    QVariant value(int position) const;

    int fieldCount() const;
    QString fieldName(int position) const;
    void close();

  private:
    int position(const QString& name) const;
    void advance();

    std::unique_ptr<QSqlQuery> m_query;
    QSqlRecord m_fields;
    bool m_atEnd = true;
};
