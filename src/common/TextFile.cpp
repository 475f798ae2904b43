#include "common/TextFile.h"

#include "common/Cp950.h"
#include "common/Failure.h"

#include <QFile>

void appendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Failure(75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size())
        throw Failure(57, QStringLiteral("Device I/O error: %1 (%2)").arg(path, file.errorString()));
    if (!file.flush())
        throw Failure(57, QStringLiteral("Device I/O error: %1 (%2)").arg(path, file.errorString()));
}

void WriteTEXT(const QString& text, const QString& file) {
    trapFailure(QStringLiteral("WriteTEXT"), Record::Report,
                [&] { appendToFile(file, toCp950(text + QStringLiteral("\r\n"))); });
}

QStringList readTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    const QString text = fromCp950(file.readAll());
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}
