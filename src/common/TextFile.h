#pragma once

#include "common/Cp950.h"
#include "common/Failure.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QStringList>

// The one writer of text files. It opens its file at the first write (created when missing,
// written after its last byte) and keeps it and its code-page converter open until close, so
// a file of many lines costs one open. Every failure, an incomplete write included (a full
// disk), throws Failure.
//
// In Replace mode the writes go to a temporary file beside it, and close puts that in place of
// the file in one step, the file and then its folder's entry synced to disk: until then, and
// after any failure, the old file stays whole. In DurableAppend mode close syncs what was
// appended (and the entry of a file it created): for a list that a record will rely on.
class TextFile {
  public:
    enum Mode { Append, DurableAppend, Replace };
    explicit TextFile(const QString& path, Mode mode = Append);
    // Closes without a word: after a failure an appended file is left as far as it got, a
    // replaced one as it was.
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    const QString& path() const { return m_path; }
    // text + CR LF in code page 950.
    void writeLine(const QString& text);
    void write(const QByteArray& bytes);
    // Permissions of a file this writer creates, set before anything is written to it.
    void setNewFilePermissions(QFileDevice::Permissions permissions);
    // Writes out what is still buffered and closes the file; nothing when it was never opened
    // (in Replace mode: the file is created or emptied).
    void close();

  private:
    Failure openFailure();
    Failure writeFailure() const;
    QFileDevice& device();
    void open();

    QString m_path;
    Mode m_mode;
    QFile m_file;
    QSaveFile m_save;
    QFileDevice::Permissions m_newPermissions;
    bool m_created = false;
    Cp950Encoder m_encoder;
};

// The failure of a file that could not be opened for reading: error 75 with its path and the
// reason.
Failure fileAccessFailure(const QString& path, const QFileDevice& device);

// One write to path, opened and closed again within the call: for the logs, which several
// procedures append to. Throws Failure when any step fails.
void appendToFile(const QString& path, const QByteArray& bytes);

// Appends text + CR LF in code page 950 to file; a failure is reported under "WriteTEXT".
void WriteTEXT(const QString& text, const QString& file);

// The lines of bytes, without their line ends: CR LF, a lone CR and a lone LF each end a
// line; no bytes give no line.
QList<QByteArray> splitLines(const QByteArray& bytes);

// The lines of a code page 950 text file, split as splitLines does. Throws Failure when it
// cannot be read.
QStringList readTextLines(const QString& path);

// The largest file an import reads.
constexpr qint64 kMaxImportBytes = 64LL * 1024 * 1024;

// Throws Failure naming the file when an import must not read it: missing, not a regular
// file (a folder, a pipe, a device: a read would wait or never end) or larger than
// kMaxImportBytes.
void checkImportFile(const QString& path);

// The whole of a file an import reads, checked as checkImportFile does.
QByteArray readImportFile(const QString& path);
