/*
 * Turns database field values into the program's text form. fieldText first goes by the value's
 * own type and formats dates, times and floating-point numbers directly. Any other value becomes
 * text and is then read again by the column's type, so dates given as text get the same layout and
 * numeric text loses its padding zeros. numberText rounds a double to 15 significant digits and
 * hands its fixed-point text to plainNumberText. plainNumberText normalizes the sign and the
 * leading and trailing zeros, and sends exponent forms back through numberText.
 */
#include "db/FieldText.h"

#include "common/DateDisplay.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

QString dateTimeText(const QDateTime& value) {
    const QString date = value.date().toString(QStringLiteral("yyyy/MM/dd"));
    const QTime time = value.time();
    // Only exactly 00:00:00.000 counts as no time and shows the date alone; 13:05:00.250 adds "
    // 13:05:00.250".
    if (time == QTime(0, 0))
        return date;
    // The fraction of a second stays, so that the value addresses the row it came from.
    return date + time.toString(time.msec() == 0 ? QStringLiteral(" HH:mm:ss")
                                                 : QStringLiteral(" HH:mm:ss.zzz"));
}

bool isDateColumn(QMetaType type) {
    const int id = type.id();
    return id == QMetaType::QDate || id == QMetaType::QDateTime;
}

// Only these types count as numeric; text from a column of any other type is returned unchanged.
bool isNumberColumn(QMetaType type) {
    switch (type.id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

QString numberText(double value) {
    // Printing with 15 significant digits and reading the result back drops binary noise, so 0.1 +
    // 0.2 (0.30000000000000004) gives 0.3. The shortest fixed form that follows never uses an
    // exponent.
    const double rounded = QString::number(value, 'g', 15).toDouble();
    return plainNumberText(QLocale::c().toString(rounded, 'f', QLocale::FloatingPointShortest));
}

QString plainNumberText(const QString& number) {
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"));
    const QRegularExpressionMatch m = decimal.match(number);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0)) {
        bool ok = false;
        const double value = number.toDouble(&ok); // exponent forms such as 1e+20
        return ok ? numberText(value) : number;
    }
    QString whole = m.captured(2);
    // Leading zeros go, but one digit stays, and an empty whole part becomes 0: "007.50" gives 7.5
    // and ".5" gives 0.5.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    QString fraction = m.captured(3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString digits = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    const bool zero = whole == QLatin1String("0") && fraction.isEmpty();
    // A plus sign is dropped, and a minus sign stays only when some digit is not zero, so "-0.000"
    // gives 0.
    return (m.captured(1) == QLatin1String("-") && !zero) ? QLatin1Char('-') + digits : digits;
}

QString fieldText(const QVariant& value, QMetaType columnType) {
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QTime:
        return value.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    default:
        break;
    }
    // Other native types, integers included, go through QVariant's own text conversion before the
    // column type is checked.
    const QString text = value.toString();
    // Drivers may hand dates and high-precision numbers over as text: the column's type
    // says how to read them.
    if (isDateColumn(columnType)) {
        const QDateTime parsed = parseDateTimeText(text);
        return parsed.isValid() ? dateTimeText(parsed) : text;
    }
    if (isNumberColumn(columnType))
        return plainNumberText(text);
    return text;
}
