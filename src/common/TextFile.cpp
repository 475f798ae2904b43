#include "common/TextFile.h"

#include "common/Failure.h"

TextFile::TextFile(const QString& path) : m_path(path), m_file(path) {}

TextFile::~TextFile() {
    m_file.close();
}

Failure TextFile::writeFailure() const {
    return Failure(57, QStringLiteral("Device I/O error: %1 (%2)").arg(m_path, m_file.errorString()));
}

void TextFile::write(const QByteArray& bytes) {
    if (!m_file.isOpen() && !m_file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw Failure(75, QStringLiteral("Path/File access error: %1 (%2)")
                              .arg(m_path, m_file.errorString()));
    if (m_file.write(bytes) != bytes.size())
        throw writeFailure();
}

void TextFile::writeLine(const QString& text) {
    write(m_encoder.encode(text + QStringLiteral("\r\n")));
}

void TextFile::close() {
    if (!m_file.isOpen())
        return;
    const bool flushed = m_file.flush();
    if (!flushed) {
        const Failure failure = writeFailure();
        m_file.close();
        throw failure;
    }
    m_file.close();
    if (m_file.error() != QFileDevice::NoError)
        throw writeFailure();
}

void appendToFile(const QString& path, const QByteArray& bytes) {
    TextFile file(path);
    file.write(bytes);
    file.close();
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
