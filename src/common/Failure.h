#pragma once

#include <QString>
#include <exception>
#include <functional>

// The one failure type of the program: lower layers (files, ODBC, processes)
// throw it with an error number and a description; each procedure catches it
// through trapFailure and records it under its own label. A thrower that knows what went
// wrong in the operator's terms (a folder that cannot be written) adds it as words: that is
// what the operator reads, the description goes to the error log.
class Failure : public std::exception {
public:
    Failure(long number, QString description, QString words = QString());

    long number() const { return m_number; }
    const QString& description() const { return m_description; }
    // Empty when the thrower could not say it in the operator's words.
    const QString& words() const { return m_words; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    long m_number;
    QString m_description;
    QString m_words;
    QByteArray m_what;
};

// How a procedure records its failures: silently in the error log, or also
// with a beep and a warning box for the operator.
enum class Record { Log, Report };

// Runs a procedure's body. A failure is recorded under label and stops the
// body there; the caller then returns whatever result it held so far.
// Returns true when the body ran to its end. words (when given) receives the failure's
// words for the operator, empty when it has none.
bool trapFailure(const QString& label, Record how, const std::function<void()>& body,
                 QString* words = nullptr);
