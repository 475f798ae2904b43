#include "items/MenuImport.h"

#include "common/Failure.h"
#include "common/Globals.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/ServiceSettings.h"
#include "common/TextFile.h"
#include "common/TrimSpaces.h"
#include "db/Connection.h"
#include "db/Database.h"
#include "db/Dialect.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

constexpr char16_t kCR = u'\r';
constexpr char16_t kLF = u'\n';
constexpr char16_t kByteOrderMark = 0xFEFF;

// The next two-byte unit, consumed or only looked at; false at the end of the file.
bool nextUnit(QIODevice& in, char16_t& unit, bool consume) {
    char bytes[2];
    if ((consume ? in.read(bytes, 2) : in.peek(bytes, 2)) != 2)
        return false;
    unit = char16_t(quint8(bytes[0]) | (quint8(bytes[1]) << 8));
    return true;
}

// The price goes into the statement as a number, so only a plain decimal is taken.
bool isPlainDecimal(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
    return decimal.match(text).hasMatch();
}

struct MenuLine {
    QString code;
    QString name;
    QString price;
};

MenuLine splitMenuLine(const QString& line) {
    const QStringList fields = line.split(QStringLiteral("||"));
    if (fields.size() < 3)
        throw Failure(9, QStringLiteral("Subscript out of range: ") + line);
    return {trimSpaces(fields.at(0)), trimSpaces(fields.at(1)), trimSpaces(fields.at(2))};
}

// Imports one file into conn's menuitem, then moves it into the program's LOG folder. On a
// failure, line holds the number of the line at fault (0 when the fault is not a line's).
void importFile(const QString& path, Connection& conn, int& line) {
    const QString name = GetFileName(path);
    WriteLog(QStringLiteral("開始處理檔案:") + path);
    checkImportFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(53, QStringLiteral("File not found: ") + path);
    // Two bytes a character: an odd size is a file cut off, and none of it is taken.
    if (file.size() % 2 != 0)
        throw Failure(62, QStringLiteral("Input past end of file: ") + path);
    int read = 0;
    int written = 0;
    while (!file.atEnd()) {
        ++line;
        QString text;
        if (ReadLineU(file, text)) {
            ++read;
            // A NUL would cut the statement short on its way to the database.
            if (text.contains(QChar(u'\0')))
                throw Failure(5, QStringLiteral("Invalid procedure call or argument: NUL"));
            // Half of a surrogate pair is no character: the name would be stored altered.
            if (!QStringView(text).isValidUtf16())
                throw Failure(5, QStringLiteral("Invalid procedure call or argument: UTF-16"));
            const MenuLine item = splitMenuLine(text);
            if (!item.code.isEmpty()) {
                const Recordset known =
                    conn.execute(QStringLiteral("Select * from menuitem where itemcode =  ") +
                                 SqlQuote(item.code));
                if (known.atEnd()) {
                    if (!isPlainDecimal(item.price))
                        throw Failure(3075, QStringLiteral("Price is not a number: ") + item.price);
                    conn.execute(
                        QStringLiteral("insert into menuitem ( typeno , itemname , itemcode "
                                       ", price1 , itemno ) values ( ") +
                        QStringLiteral(" 990 , ") + SqlQuote(item.name) + QStringLiteral(" , ") +
                        SqlQuote(item.code) + QStringLiteral(" , ") + item.price +
                        QStringLiteral(" , 1 ") + QStringLiteral(" ) "));
                    ++written;
                }
            }
        }
        SetStatusText(QStringLiteral("已處理") + name + QStringLiteral("的") +
                      QString::number(read) + QStringLiteral("行"));
        letEventsRun();
    }
    line = 0;
    WriteLog(QStringLiteral("讀入") + QString::number(read) + QStringLiteral("筆資料,寫入") +
             QString::number(written) + QStringLiteral("筆資料"));
    file.close();

    const QString copy = joinPath(joinPath(programFolder(), QStringLiteral("LOG")), name);
    if (QFile::exists(copy) && !QFile::remove(copy))
        throw Failure(75, QStringLiteral("Path/File access error: ") + copy);
    if (!QFile::copy(path, copy))
        throw Failure(75, QStringLiteral("Path/File access error: ") + copy);
    letEventsRun();
    if (!QFile::remove(path))
        throw Failure(75, QStringLiteral("Path/File access error: ") + path);
    letEventsRun();
}

} // namespace

QString menuTargetDatabase(const QString& fileName) {
    const QString stem = GetFileNameNoExt(fileName);
    if (!stem.isEmpty() && stem.back() >= QLatin1Char('0') && stem.back() <= QLatin1Char('9'))
        return QStringLiteral("CNTR_") + stem.back();
    return QStringLiteral("CNTR");
}

bool ReadLineU(QIODevice& piInFile, QString& psLine) {
    bool collected = false;
    trapFailure(QStringLiteral("ReadLineU"), Record::Log, [&] {
        if (piInFile.atEnd())
            return;
        QString line;
        char16_t unit = 0;
        while (nextUnit(piInFile, unit, true)) {
            if (unit == kCR) {
                char16_t next = 0;
                if (nextUnit(piInFile, next, false) && next == kLF) {
                    nextUnit(piInFile, next, true);
                    break;
                }
                // A CR on its own stands for a space.
                line.append(QLatin1Char(' '));
            } else if (unit == kByteOrderMark && line.isEmpty()) {
                continue;
            } else {
                line.append(QChar(unit));
            }
        }
        psLine = line;
        collected = !line.isEmpty();
    });
    return collected;
}

MenuImportCount ImprotMenu() {
    MenuImportCount count;
    trapFailure(QStringLiteral("ImprotMenu"), Record::Log, [&] {
        const QString folder = liveSettings().OrderDir;
        WriteLog(QStringLiteral("MENU轉入作業開始"));
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("WEPITEM*.txt")}, QDir::Files, QDir::Name);
        count.found = int(names.size());
        Connection conn;
        // A file that fails stays for the next import; the others go on. The operator log
        // names the file, and the line or the database at fault.
        const auto failed = [](const QString& name, const QString& where) {
            WriteFGLog(QStringLiteral("系統錯誤"),
                       QStringLiteral("菜單檔轉入失敗，檔名:") + name + where);
            noteRunFailure();
        };
        for (const QString& name : names) {
            const QString database = menuTargetDatabase(name);
            if (!ConnectServer(database, conn)) {
                failed(name, QStringLiteral("，無法連線資料庫:") + database);
                continue;
            }
            int line = 0;
            if (!trapFailure(QStringLiteral("ImprotMenu"), Record::Log,
                             [&] { importFile(joinPath(folder, name), conn, line); })) {
                failed(name, line > 0 ? QStringLiteral("，第") + QString::number(line) +
                                            QStringLiteral("行")
                                      : QString());
            } else {
                WriteFGLog(QStringLiteral("系統"), QStringLiteral("菜單檔轉入完成，檔名:") + name);
                ++count.imported;
            }
        }
        WriteLog(QStringLiteral("MENU轉入作業完成"));
    });
    return count;
}
