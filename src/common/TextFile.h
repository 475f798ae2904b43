#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one writer of text files: opens path (created when missing), writes bytes after its
// last byte in one write and closes it again, so no file stays open between calls.
// Throws Failure when any step fails.
void appendToFile(const QString& path, const QByteArray& bytes);

// Appends text + CR LF in code page 950 to file; a failure is reported under "WriteTEXT".
void WriteTEXT(const QString& text, const QString& file);

// The lines of a code page 950 text file, without their line ends: CR LF, a lone CR and a
// lone LF each end a line; an empty file has none. Throws Failure when it cannot be read.
QStringList readTextLines(const QString& path);
