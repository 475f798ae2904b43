#pragma once

#include <QList>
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
    static const QList<QRegularExpression> forms = [] {
        QList<QRegularExpression> list{QRegularExpression(QStringLiteral("::"))};
        for (const char* form :
             {R"(\bilike\b)", R"(\blimit\b)", R"(\boffset\b)", R"(\breturning\b)",
              R"(\blastval\b)", R"(\bdistinct\s+on\b)", R"(\bfilter\s*\(\s*where\b)",
              R"(\bnow\s*\(\s*\))", R"(\b(?:true|false)\b)", R"(\bE'')", R"(\bstring_agg\b)",
              R"(\bnulls\s+(?:first|last)\b)"})
            list.append(QRegularExpression(QString::fromLatin1(form),
                                           QRegularExpression::CaseInsensitiveOption));
        return list;
    }();
    QStringList found;
    for (const QRegularExpression& form : forms) {
        const QRegularExpressionMatch m = form.match(bare);
        if (m.hasMatch())
            found << m.captured();
    }
    return found;
}
