#pragma once

#include <QString>
#include <exception>
#include <functional>

// The one failure type of the program: lower layers (files, ODBC, processes)
// throw it with an error number and a description; each procedure catches it
// through trapFailure and records it under its own label.
class Failure : public std::exception {
public:
    Failure(long number, QString description);

    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_description;
    QByteArray m_what;
};

// How a procedure records its failures: silently in the error log, or also
// with a beep and a warning box for the operator.
enum class Record { Log, Report };

// Runs a procedure's body. A failure is recorded under label and stops the
// body there; the caller then returns whatever result it held so far.
// Returns true when the body ran to its end.
bool trapFailure(const QString& label, Record how, const std::function<void()>& body);
