/*
 * Reads and edits INI files as raw code page 950 lines and decodes only the names and values it
 * compares or returns, so lines it does not touch are written back byte for byte. Each ReadIni or
 * WriteIni rereads the whole file. findSection locates the header, sectionEnd bounds the section,
 * and isKeyLine matches keys without regard to case. WriteIni edits the line list and passes it to
 * writeLines, which replaces the file through TextFile. The other functions tighten permissions,
 * check that a value survives a round trip, and explain why an existing file cannot be read.
 */
#include "common/Ini.h"

#include "common/Cp950.h"
#include "common/Failure.h"
#include "common/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace {

constexpr int kMaxValueBytes = 255;

QList<QByteArray> readLines(const QString& file) {
    QFile f(file);
    // A missing or unreadable file gives no lines, so ReadIni returns empty and WriteIni starts a
    // new file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file is split on LF and a trailing CR is dropped, so both LF and CRLF files read the
    // same.
    QList<QByteArray> lines = f.readAll().split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // A final line break leaves an empty last piece, which is not a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or a null array for any other line.
QByteArray sectionName(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    // A line needs "[" first and a "]" somewhere; text after the first "]" is ignored, so "[a]b"
    // names a.
    if (t.size() < 2 || !t.startsWith('[') || !t.contains(']'))
        return {};
    return t.mid(1, t.indexOf(']') - 1).trimmed();
}

bool sameName(const QByteArray& a, const QString& b) {
    return fromCp950(a).compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

bool isKeyLine(const QByteArray& line, const QString& key, QByteArray* value) {
    // The first "=" splits the line, so a value may itself hold "=".
    const qsizetype eq = line.indexOf('=');
    if (eq < 0 || !sameName(line.left(eq).trimmed(), key))
        return false;
    if (value)
        *value = line.mid(eq + 1).trimmed();
    return true;
}

// Index of the section's header line, or -1.
qsizetype findSection(const QList<QByteArray>& lines, const QString& section) {
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray name = sectionName(lines[i]);
        if (!name.isNull() && sameName(name, section))
            return i;
    }
    return -1;
}

// One past the section's last line: the next header or the end of the file.
qsizetype sectionEnd(const QList<QByteArray>& lines, qsizetype header) {
    qsizetype i = header + 1;
    // Only a header ends a section; lines before the first header belong to no section.
    while (i < lines.size() && sectionName(lines[i]).isNull())
        ++i;
    return i;
}

QByteArray unquoted(const QByteArray& value) {
    if (value.size() >= 2 && ((value.startsWith('"') && value.endsWith('"')) ||
                              (value.startsWith('\'') && value.endsWith('\''))))
        return value.mid(1, value.size() - 2);
    return value;
}

void writeLines(const QString& file, const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    // Replaced whole: a failed or cut write leaves the old settings in place.
    trapFailure(QStringLiteral("WriteIni"), Record::Log, [&] {
        TextFile f(file, TextFile::Replace);
        // The file holds the FTP password: on POSIX only its owner may read it.
        f.setNewFilePermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(out);
        f.close();
    });
}

} // namespace

QString ReadIni(const QString& file, const QString& section, const QString& key) {
    const QList<QByteArray> lines = readLines(file);
    const qsizetype header = findSection(lines, section);
    if (header < 0)
        return {};
    const qsizetype end = sectionEnd(lines, header);
    for (qsizetype i = header + 1; i < end; ++i) {
        QByteArray value;
        if (isKeyLine(lines[i], key, &value))
            return fromCp950(unquoted(value).left(kMaxValueBytes));
    }
    return {};
}

void WriteIni(const QString& file, const QString& section, const QString& key,
              const QString& value) {
    QList<QByteArray> lines = readLines(file);
    // Key and value are written as given, with no quotes added; characters code page 950 lacks
    // become "?".
    const QByteArray entry = toCp950(key) + '=' + toCp950(value);
    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        // A blank line is added before a new section unless the file is empty or already ends
        // blank.
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append('[' + toCp950(section) + ']');
        lines.append(entry);
        writeLines(file, lines);
        return;
    }
    const qsizetype end = sectionEnd(lines, header);
    // The new key goes right after the section's last non-blank line, so blank lines before the
    // next header stay below it; in a section with no entries it goes right after the header.
    qsizetype lastFilled = header;
    for (qsizetype i = header + 1; i < end; ++i) {
        // Only the first matching line is replaced; ReadIni also reads the first, so later
        // duplicates have no effect.
        if (isKeyLine(lines[i], key, nullptr)) {
            lines[i] = entry;
            writeLines(file, lines);
            return;
        }
        if (!lines[i].trimmed().isEmpty())
            lastFilled = i;
    }
    lines.insert(lastFilled + 1, entry);
    writeLines(file, lines);
}

bool restrictToOwner(const QString& file) {
#ifdef Q_OS_WIN
    Q_UNUSED(file);
    return false;
#else
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile f(file);
    // Returns false for a missing file or one already limited to its owner, so true means the
    // permissions were changed.
    if (!f.exists() || !(f.permissions() & others))
        return false;
    return f.setPermissions(f.permissions() & ~others);
#endif
}

bool iniCanHold(const QString& value) {
    const QByteArray bytes = toCp950(value);
    // A character turned into "?" does not read back as itself, so the comparison fails for it.
    return bytes.size() <= kMaxValueBytes && fromCp950(bytes) == value;
}

QString iniReadProblem(const QString& file) {
    const QFileInfo info(file);
    if (!info.exists())
        return {};
    if (info.isDir())
        return QStringLiteral("a folder stands in its place");
    QFile f(file);
    // Empty when the open succeeds; otherwise the text is Qt's reason for the failed open.
    return f.open(QIODevice::ReadOnly) ? QString() : f.errorString();
}
