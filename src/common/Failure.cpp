#include "common/Failure.h"

#include "common/Logs.h"

Failure::Failure(long number, QString description, QString words)
    : m_number(number), m_description(std::move(description)), m_words(std::move(words)),
      m_what(m_description.toUtf8()) {}

bool trapFailure(const QString& label, Record how, const std::function<void()>& body,
                 QString* words) {
    long number = 0;
    QString description;
    if (words)
        words->clear();
    try {
        body();
        return true;
    } catch (const Failure& f) {
        number = f.number();
        description = f.description();
        if (words)
            *words = f.words();
    } catch (const std::exception& e) {
        // Out of memory, bad container access and the like: the run-time error numbers of
        // the platform this program came from do not exist here, so they record as 0.
        description = QString::fromLocal8Bit(e.what());
    }
    if (how == Record::Log)
        LogError(label, number, description);
    else
        ReportError(label, number, description);
    return false;
}
