/*
 * Turns an argument into a date only when it has exactly the form YYYY-MM-DD and names a real day.
 */
#include "app/CommandLineDate.h"

#include <QRegularExpression>

QDate commandLineDate(const QString& text) {
    static const QRegularExpression form(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    if (!form.match(text).hasMatch())
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}
