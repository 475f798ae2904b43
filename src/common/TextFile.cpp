/*
 * Implements the buffered text writer and the import readers. A TextFile picks its device by mode:
 * a QSaveFile for Replace, a QFile for the appends. It opens that device at the first write or at
 * close, and turns every open, short-write, flush or commit error into a Failure. Each Failure
 * carries a technical text and an operator text built from what QFileInfo reports. The readers
 * check an import file's kind and size before reading it, and split the bytes into lines for code
 * page 950 decoding.
 */
#include "common/TextFile.h"

#include "common/DiskSync.h"
#include "common/Failure.h"

#include <QFileInfo>

TextFile::TextFile(const QString& path, Mode mode)
    : m_path(path), m_mode(mode), m_file(path), m_save(path) {}

// Closing the QFile and cancelling an open QSaveFile means a destroyed writer never commits: a
// Replace target stays as it was.
TextFile::~TextFile() {
    m_file.close();
    if (m_save.isOpen())
        m_save.cancelWriting();
}

QFileDevice& TextFile::device() {
    if (m_mode == Replace)
        return m_save;
    return m_file;
}

namespace {

// Why path could not be opened for writing, in the operator's words, as far as the file
// system tells: the folder and the cause where it is the folder's.
QString cannotWrite(const QString& path) {
    // The checks run from the folder down to the file and the first cause found is named, so a
    // missing folder is reported before anything about the file itself.
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return QStringLiteral("無法寫入") + path + QStringLiteral(":資料夾不存在");
    if (!folder.isWritable())
        return QStringLiteral("無法寫入資料夾") + folder.filePath() +
               QStringLiteral(":沒有寫入權限或是唯讀的");
    if (file.isDir())
        return QStringLiteral("無法寫入") + path + QStringLiteral(":已有同名的資料夾");
    if (file.exists() && !file.isWritable())
        return QStringLiteral("無法寫入檔案") + path + QStringLiteral(":檔案是唯讀的");
    return QStringLiteral("無法寫入檔案") + path;
}

QString cannotRead(const QString& path) {
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("找不到檔案") + path;
    if (!file.isReadable())
        return QStringLiteral("無法讀取檔案") + path + QStringLiteral(":沒有讀取權限");
    return QStringLiteral("無法讀取檔案") + path;
}

Failure tooLarge(const QString& path) {
    const QString text =
        QStringLiteral("檔案超過%1MB:").arg(kMaxImportBytes / (1024 * 1024)) + path;
    return Failure(7, text, text);
}

} // namespace

Failure fileAccessFailure(const QString& path, const QFileDevice& device) {
    return Failure(
        75, QStringLiteral("Path/File access error: %1 (%2)").arg(path, device.errorString()),
        cannotRead(path));
}

Failure TextFile::openFailure() {
    return Failure(
        75, QStringLiteral("Path/File access error: %1 (%2)").arg(m_path, device().errorString()),
        cannotWrite(m_path));
}

Failure TextFile::writeFailure() const {
    const QFileDevice& d = m_mode == Replace ? static_cast<const QFileDevice&>(m_save) : m_file;
    return Failure(57, QStringLiteral("Device I/O error: %1 (%2)").arg(m_path, d.errorString()),
                   QStringLiteral("無法寫入檔案") + m_path +
                       QStringLiteral(":寫入不完整(磁碟可能已滿)"));
}

void TextFile::setNewFilePermissions(QFileDevice::Permissions permissions) {
    m_newPermissions = permissions;
}

void TextFile::open() {
    // Whether the file existed is taken before opening, since opening creates it. It decides the
    // new-file permissions and, in DurableAppend, the folder sync at close.
    const bool isNew = !QFile::exists(m_path);
    m_created = isNew;
    const bool opened = m_mode == Replace ? m_save.open(QIODevice::WriteOnly)
                                          : m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (!opened)
        throw openFailure();
    // Permissions are set right after creation, before any byte is written; failing to set them
    // fails the open.
    if (isNew && m_newPermissions && !device().setPermissions(m_newPermissions))
        throw openFailure();
}

void TextFile::write(const QByteArray& bytes) {
    if (!device().isOpen())
        open();
    // A short write counts as a failure: for example, 100 bytes asked and 60 written throws error
    // 57.
    if (device().write(bytes) != bytes.size())
        throw writeFailure();
}

void TextFile::writeLine(const QString& text) {
    // Every line goes through the one encoder kept for the writer's lifetime.
    write(m_encoder.encode(text + QStringLiteral("\r\n")));
}

void TextFile::close() {
    if (m_mode == Replace) {
        if (!m_save.isOpen())
            open();
        // The buffered bytes are written out here first: commit would put the file in place
        // even when that last write fails (a full disk), leaving it empty or cut short. commit
        // then flushes the file to disk before it takes the place of the old one.
        if (!m_save.flush()) {
            const Failure failure = writeFailure();
            // The failure is built before cancelling, so its error text is the flush's and not
            // what cancelWriting leaves behind.
            m_save.cancelWriting();
            throw failure;
        }
        if (!m_save.commit())
            throw writeFailure();
        syncFolder(QFileInfo(m_path).absolutePath());
        return;
    }
    // An append-mode writer that never wrote never opened the file, so close creates nothing.
    if (!m_file.isOpen())
        return;
    const bool flushed = m_file.flush();
    if (!flushed) {
        const Failure failure = writeFailure();
        m_file.close();
        throw failure;
    }
    m_file.close();
    // Closing can fail even after a successful flush, so the device error is checked once more.
    if (m_file.error() != QFileDevice::NoError)
        throw writeFailure();
    if (m_mode == DurableAppend) {
        syncFile(m_path);
        // The folder is synced only for a file this writer created, the one case in which the
        // folder's entries changed.
        if (m_created)
            syncFolder(QFileInfo(m_path).absolutePath());
    }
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

QList<QByteArray> splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    // For example, "a\r\nb\rc\n" gives a, b and c: CR LF is skipped as one line end, and a final
    // line end adds no empty line.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.mid(start, i - start));
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.mid(start));
    return lines;
}

QStringList readTextLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileAccessFailure(path, file);
    // Code page 950 has no CR or LF byte inside a character: the bytes split as the text.
    QStringList lines;
    for (const QByteArray& line : splitLines(file.readAll()))
        lines.append(fromCp950(line));
    return lines;
}

void checkImportFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw Failure(53, QStringLiteral("File not found: ") + path, cannotRead(path));
    if (!info.isFile())
        throw Failure(75, QStringLiteral("不是一般檔案:") + path,
                      QStringLiteral("不是一般檔案:") + path);
    if (info.size() > kMaxImportBytes)
        throw tooLarge(path);
}

QByteArray readImportFile(const QString& path) {
    checkImportFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw fileAccessFailure(path, file);
    // The size can grow between the look and the read: read no more than the limit allows.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    // Reading one byte past the limit is how growth is caught: exactly kMaxImportBytes passes, one
    // byte more throws.
    if (bytes.size() > kMaxImportBytes)
        throw tooLarge(path);
    // A read cut short by an error is caught here, since the size check alone would let it pass.
    if (file.error() != QFileDevice::NoError)
        throw Failure(57, QStringLiteral("Device I/O error: %1 (%2)").arg(path, file.errorString()),
                      cannotRead(path));
    return bytes;
}
