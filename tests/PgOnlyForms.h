#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The forms of a statement that only PostgreSQL reads, outside its text literals: what a
// statement sent to SQL Server must not hold.
inline QStringList pgOnlyForms(const QString& sql) {
    // Literals kept as '' so that what stands before them (E'...') still shows.
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    QString bare = sql;
    bare.replace(literal, QStringLiteral("''"));
    static const QRegularExpression forms[] = {
        QRegularExpression(QStringLiteral("::")),
        QRegularExpression(QStringLiteral(R"(\bilike\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\blimit\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\boffset\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\breturning\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\blastval\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\bdistinct\s+on\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\bfilter\s*\(\s*where\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\bnow\s*\(\s*\))"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\b(?:true|false)\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\bE'')"), QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\bstring_agg\b)"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral(R"(\bnulls\s+(?:first|last)\b)"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    QStringList found;
    for (const QRegularExpression& form : forms) {
        const QRegularExpressionMatch m = form.match(bare);
        if (m.hasMatch())
            found << m.captured();
    }
    return found;
}
