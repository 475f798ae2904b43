/*
 * Parses date text in the fixed "year/month/day" forms and in the display form chosen by the
 * Calendar setting, and formats dates back into that display form. parseDateTimeText does the
 * basic parsing: parseDateText uses it, and parseDisplayDate tries it before the Calendar form, so
 * the fixed forms are accepted whatever Calendar says. parseDisplayDate and DBDateDisp both read
 * Calendar and DateSep from globals() and treat an empty Calendar as "YYYY/MM/DD", so InitGlobal
 * should run before them. A Calendar value outside the six known forms is treated as a pattern and
 * handed to Qt through qtPattern.
 */
#include "common/DateDisplay.h"

#include "common/Failure.h"
#include "common/Globals.h"

#include <QDateTime>
#include <QRegularExpression>

namespace {

// Pads to at least two digits and keeps wider numbers whole: 7 gives "07", 112 gives "112".
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// Minguo (Republic of China) year, at least two digits.
QString minguoYear(int year) { return twoDigits(year - 1911); }

// A Calendar value other than the six known forms is a date pattern in the letters of the
// platform (YYYY, MM, DD upper case); Qt wants lower-case year and day letters.
QString qtPattern(QString pattern) {
    // The copy taken by value is changed in place; M is left alone because Qt's M already means
    // month, so "DD.MM.YYYY" becomes "dd.MM.yyyy".
    return pattern.replace(QLatin1Char('Y'), QLatin1Char('y')).replace(QLatin1Char('D'), QLatin1Char('d'));
}

} // namespace

QDateTime parseDateTimeText(const QString& text) {
    // Built once. It takes a four-digit year, "/" or "-" between the parts (the two may be mixed),
    // and an optional time after a space or "T", with optional seconds and an optional fraction.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{4})[/-](\d{1,2})[/-](\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.(\d+))?)?)?\s*$)"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Milliseconds: the finest a date of either server reaches the program in.
    const int ms = m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt();
    // Time captures that are missing read as 0, so a date alone gives midnight. A fraction ".5" is
    // taken to "5", padded to "500" and read as 500 ms; ".123456" is cut to 123.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    // Month 13, day 32 or hour 25 all match the pattern but are rejected here, so no partial date
    // gets through.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

QDate parseDateText(const QString& text) { return parseDateTimeText(text).date(); }

QDate parseDisplayDate(const QString& text) {
    const QString typed = text.trimmed();
    // A text in a fixed form wins before the Calendar form is tried.
    const QDate plain = parseDateText(typed);
    if (plain.isValid())
        return plain;
    const GlobalSettings& g = globals();
    const QString cal = g.Calendar.isEmpty() ? QStringLiteral("YYYY/MM/DD") : g.Calendar;
    // Year, month and day as typed; the year counts from 1911 (CC), 2000 (YY) or 0 (YYYY).
    QStringList parts;
    if (cal == QLatin1String("CC/MM/DD") || cal == QLatin1String("YY/MM/DD") ||
        cal == QLatin1String("YYYY/MM/DD")) {
        // The separator comes from DateSep, not from the "/" in the Calendar name. With an empty
        // DateSep no parts are made, and the text is rejected below.
        if (!g.DateSep.isEmpty())
            parts = typed.split(g.DateSep);
    } else if (cal == QLatin1String("CCMMDD") || cal == QLatin1String("YYMMDD")) {
        // The last four characters are month and day, and the rest is the year: "1120305" splits
        // into "112", "03", "05". At least five characters leave at least one year digit.
        if (typed.size() >= 5)
            parts = QStringList{typed.chopped(4), typed.right(4).left(2), typed.right(2)};
    } else if (cal != QLatin1String("YYYY/MM")) {
        // Only a pattern Calendar reaches Qt here. "YYYY/MM" falls through with no parts and is
        // rejected below, so it never parses to a date.
        return QDate::fromString(typed, qtPattern(cal));
    }
    // CC counts from 1911, so "112" becomes 2023. YY counts from 2000, so "23" becomes 2023. YYYY
    // is taken as typed.
    const int base = cal.startsWith(QLatin1String("CC"))     ? 1911
                     : cal.startsWith(QLatin1String("YYYY")) ? 0
                                                             : 2000;
    if (parts.size() != 3)
        return {};
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    // Each part must be one to four plain digits, so a sign, a space or a letter fails here
    // instead of being read by toInt.
    for (const QString& part : parts) {
        if (!digits.match(part).hasMatch())
            return {};
    }
    // A month or day out of range makes the QDate invalid, and the caller gets an invalid date.
    return QDate(parts[0].toInt() + base, parts[1].toInt(), parts[2].toInt());
}

QString DBDateDisp(const QString& dateText) { return DBDateDisp(parseDateText(dateText)); }

QString DBDateDisp(const QDate& date) {
    QString result;
    // Any failure is reported to the operator, and the result stays empty; an invalid date also
    // returns empty.
    trapFailure(QStringLiteral("DBDateDisp"), Record::Report, [&] {
        if (!date.isValid())
            return;
        const GlobalSettings& g = globals();
        const QString cal = g.Calendar.isEmpty() ? QStringLiteral("YYYY/MM/DD") : g.Calendar;
        const QString sep = g.DateSep;
        const QString mm = twoDigits(date.month());
        const QString dd = twoDigits(date.day());
        // Only the last two digits are kept: 2023 gives "23", and 2005 gives "05".
        const QString yy = twoDigits(date.year() % 100);
        // Minguo forms subtract 1911, so 2023 shows as "112". "YYYY/MM" always uses "/", not
        // DateSep, and every other form uses sep.
        if (cal == QLatin1String("CCMMDD"))
            result = minguoYear(date.year()) + mm + dd;
        else if (cal == QLatin1String("CC/MM/DD"))
            result = minguoYear(date.year()) + sep + mm + sep + dd;
        else if (cal == QLatin1String("YYYY/MM/DD"))
            result = QString::number(date.year()) + sep + mm + sep + dd;
        else if (cal == QLatin1String("YY/MM/DD"))
            result = yy + sep + mm + sep + dd;
        else if (cal == QLatin1String("YYYY/MM"))
            result = QString::number(date.year()) + QStringLiteral("/") + mm;
        else if (cal == QLatin1String("YYMMDD"))
            result = yy + mm + dd;
        else
            result = date.toString(qtPattern(cal));
    });
    return result;
}
