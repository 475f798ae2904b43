#include "export/TxnFormat.h"

#include "common/TextFile.h"

#include <cmath>
#include <cstdio>

double readNumber(const QString& text) {
    // The longest leading part that reads as a decimal number: sign, digits, point, digits,
    // exponent. Anything after it is ignored, as the POS columns sometimes carry units.
    const qsizetype n = text.size();
    auto digitsFrom = [&](qsizetype& i) {
        const qsizetype start = i;
        while (i < n && text.at(i) >= u'0' && text.at(i) <= u'9')
            ++i;
        return i - start;
    };
    auto signFrom = [&](qsizetype& i) {
        if (i < n && (text.at(i) == u'-' || text.at(i) == u'+'))
            ++i;
    };
    qsizetype i = 0;
    while (i < n && text.at(i).isSpace())
        ++i;
    const qsizetype start = i;
    signFrom(i);
    qsizetype digits = digitsFrom(i);
    if (i < n && text.at(i) == u'.') {
        ++i;
        digits += digitsFrom(i);
    }
    if (digits == 0)
        return 0;
    qsizetype end = i;
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        signFrom(j);
        if (digitsFrom(j) > 0)
            end = j;
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString numText(double value) {
    if (!std::isfinite(value) || value == 0)
        return QStringLiteral("0");
    // 15 significant digits in exponent form, then laid out as a plain decimal.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    const QString text = QString::fromLatin1(buffer);
    const qsizetype e = text.indexOf(u'e');
    QString digits = text.left(e);
    digits.remove(u'.');
    const int exponent = text.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    const int point = exponent + 1; // digits before the decimal point
    QString out;
    if (point <= 0)
        out = QStringLiteral("0.") + QString(-point, u'0') + digits;
    else if (point >= digits.size())
        out = digits + QString(point - digits.size(), u'0');
    else
        out = digits.left(point) + u'.' + digits.mid(point);
    return value < 0 ? u'-' + out : out;
}

QString dateDigits(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString twoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString recordText(const QString& kind, const QStringList& fields) {
    return kind + QStringLiteral("||") + fields.join(QStringLiteral("||"));
}

void writeRecord(const QString& file, const QString& kind, const QStringList& fields) {
    WriteTEXT(recordText(kind, fields), file);
}
