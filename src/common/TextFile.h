#pragma once

#include <QByteArray>
#include <QString>

// The one writer of text files: opens path (created when missing), writes bytes after its
// last byte in one write and closes it again, so no file stays open between calls.
// Throws Failure when any step fails.
void appendToFile(const QString& path, const QByteArray& bytes);

// Appends text + CR LF in code page 950 to file; a failure is reported under "WriteTEXT".
void WriteTEXT(const QString& text, const QString& file);
