/*
 * Reads and writes the numbers and record lines of the ERP files.
 */
#include "export/RecordFormat.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

double numberValue(const QString& text) {
    static const QRegularExpression leadingNumber(
        QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    const QRegularExpressionMatch match = leadingNumber.match(text);
    // Only the leading number counts, so " 12.5kg" gives 12.5.
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0.0;
}

QString numberText(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    // Keeps 15 significant digits: 1234.5 has floor(log10) 3, so 11 decimals, trimmed back to
    // 1234.5; from 1e14 up there are no decimals.
    const int decimals = std::max(0, 14 - int(std::floor(std::log10(std::fabs(value)))));
    QString text = QString::number(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString recordLine(const QString& kind, const QStringList& fields) {
    return kind + QStringLiteral("||") + fields.join(QStringLiteral("||"));
}
