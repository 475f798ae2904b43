#pragma once

#include "common/Cp950.h"
#include "common/Failure.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

// The one writer of text files. It opens its file at the first write (created when missing,
// written after its last byte) and keeps it and its code-page converter open until close, so
// a file of many lines costs one open. Every failure, an incomplete write included (a full
// disk), throws Failure.
class TextFile {
  public:
    explicit TextFile(const QString& path);
    // Closes without a word: after a failure the file is left as far as it got.
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    const QString& path() const { return m_path; }
    // text + CR LF in code page 950.
    void writeLine(const QString& text);
    void write(const QByteArray& bytes);
    // Writes out what is still buffered and closes the file; nothing when it was never opened.
    void close();

  private:
    Failure writeFailure() const;

    QString m_path;
    QFile m_file;
    Cp950Encoder m_encoder;
};

// One write to path, opened and closed again within the call: for the logs, which several
// procedures append to. Throws Failure when any step fails.
void appendToFile(const QString& path, const QByteArray& bytes);

// Appends text + CR LF in code page 950 to file; a failure is reported under "WriteTEXT".
void WriteTEXT(const QString& text, const QString& file);

// The lines of a code page 950 text file, without their line ends: CR LF, a lone CR and a
// lone LF each end a line; an empty file has none. Throws Failure when it cannot be read.
QStringList readTextLines(const QString& path);
