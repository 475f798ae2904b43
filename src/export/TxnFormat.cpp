/*
 * Shared formatting for the ERP records. readNumber reads a column leniently, returning the
 * leading number or 0. dateDigits and twoDigits give the fixed date and header number forms.
 * recordText checks every field before joining any, so writeRecord never writes a partial line,
 * and freeText turns till text into one field.
 */
#include "export/TxnFormat.h"

#include "common/Failure.h"
#include "common/RecordField.h"
#include "common/TextFile.h"

#include <QRegularExpression>

#include <cmath>

// Example: "  -12.5kg" skips the spaces, takes "-12.5" and ignores "kg". "3e" keeps "3", because
// an exponent counts only with digits.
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
    // The digits on both sides of the point are counted together, so ".5" and "5." read as numbers
    // while "-" or "." alone gives 0.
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
    // An overflowing text such as "1e999" parses as infinity and comes back as 0.
    return ok && std::isfinite(value) ? value : 0;
}

QString dateDigits(const QDate& date) {
    return date.isValid() ? date.toString(QStringLiteral("yyyyMMdd")) : QString();
}

QString twoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}

QString recordText(const QString& kind, const QStringList& fields) {
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // The message numbers the field from 1, not counting the kind.
        if (breaksRecord(fields.at(i)))
            throw Failure(5, kind + QStringLiteral("記錄第") + QString::number(i + 1) +
                                 QStringLiteral("欄[") + fields.at(i) + u']' + kBreaksRecord +
                                 QStringLiteral(",記錄不寫入"));
    }
    return kind + kFieldSeparator + fields.join(kFieldSeparator);
}

void writeRecord(TextFile& file, const QString& kind, const QStringList& fields) {
    file.writeLine(recordText(kind, fields));
}

QString freeText(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString line = text;
    // "\r\n" is matched before "\r" or "\n", so one break becomes one space.
    line.replace(lineBreak, QStringLiteral(" "));
    if (breaksRecord(line))
        line.replace(u'|', u'｜');
    return line;
}
