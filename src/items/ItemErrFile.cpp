#include "items/ItemErrList.h"

#include "common/Clock.h"
#include "common/Cp950.h"
#include "common/Failure.h"
#include "common/JobOutcome.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RunOutcome.h"
#include "common/TextFile.h"
#include "common/TrimSpaces.h"

#include <QElapsedTimer>
#include <QFile>

namespace {

const QString kHeader = QStringLiteral("品名,代碼");
// The status line counts the lines and the window's events run this often while loading.
constexpr int kProgressMs = 100;
// Skipped lines named one by one in the text log; a summary line follows them.
constexpr int kNamedSkips = 20;

// Set by a load that could not take the file whole (lines skipped or cut short): the first
// save over the file copies it aside first, so that no code typed into it is lost.
bool g_keepOriginal = false;

// A line in code page 950 as text; false when it holds bytes that are no code page 950
// text (they would come back as "?") or a NUL (a UTF-16 file).
bool readableLine(const QByteArray& raw, QString& text) {
    text = fromCp950(raw);
    return text.count(u'?') == raw.count('?') && !text.contains(QChar(u'\0')) &&
           !text.contains(QChar(0xFFFD));
}

void showProgress(int count) {
    SetStatusText(QStringLiteral("已載入") + QString::number(count) + QStringLiteral("行"));
}

// ItemErr.csv + a time stamp, beside it.
void copyAside(const QString& path) {
    const QString copy =
        path + QStringLiteral(".") + localNow().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (!QFile::copy(path, copy))
        throw Failure(75, QStringLiteral("Path/File access error: ") + copy,
                      QStringLiteral("無法備份ItemErr.csv為") + copy);
    WriteLog(QStringLiteral("ItemErr.csv存檔前已備份為") + copy);
}

} // namespace

bool splitItemErrLine(const QString& line, QString& name, QString& code) {
    const qsizetype comma = line.lastIndexOf(u',');
    if (comma < 0)
        return false;
    name = trimSpaces(line.left(comma));
    code = trimSpaces(line.mid(comma + 1));
    return true;
}

void LoadItemErr() {
    trapFailure(QStringLiteral("LoadItemErr"), Record::Report, [&] {
        const QString path = itemErrFile();
        if (!FileExists(path))
            return;
        g_keepOriginal = true; // until the whole file has been taken
        ItemErrList::instance().clear();
        const QList<QByteArray> lines = splitLines(readImportFile(path));
        if (lines.isEmpty())
            throw Failure(62, QStringLiteral("Input past end of file"));
        QList<ItemErrRow> rows;
        int count = 0;
        int skipped = 0;
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            ++count;
            if (!lines.at(i).isEmpty()) {
                QString text;
                ItemErrRow row;
                if (readableLine(lines.at(i), text) && splitItemErrLine(text, row.name, row.code)) {
                    rows.append(row);
                } else if (++skipped <= kNamedSkips) {
                    WriteLog(QStringLiteral("ItemErr.csv第") + QString::number(i + 1) +
                             QStringLiteral("行無法讀取,已略過"));
                }
            }
            if (sinceEvents.elapsed() >= kProgressMs) {
                showProgress(count);
                letEventsRun();
                sinceEvents.restart();
            }
        }
        ItemErrList::instance().setRows(rows);
        if (skipped > 0)
            WriteLog(QStringLiteral("ItemErr.csv共") + QString::number(skipped) +
                     QStringLiteral("行無法讀取,已略過;原檔將於存檔前備份"));
        // Any line that gave no row (skipped, empty) may hold a code.
        g_keepOriginal = rows.size() < lines.size() - 1;
        showProgress(count);
        DispElaMsg(QStringLiteral("處理完成"));
    });
}

bool SaveItemErr(JobOutcome* told) {
    QString words;
    const bool saved = trapFailure(
        QStringLiteral("SaveItemErr"), Record::Log,
        [&] {
            if (ItemErrList::instance().rows().isEmpty())
                return;
            const QString path = itemErrFile();
            if (g_keepOriginal && FileExists(path)) {
                copyAside(path);
                g_keepOriginal = false;
            }
            TextFile file(path, TextFile::Replace);
            file.writeLine(kHeader);
            for (const ItemErrRow& row : ItemErrList::instance().rows())
                file.writeLine(row.name + u',' + row.code);
            file.close();
        },
        &words);
    if (saved)
        return true;
    // The items without a code are then in no file: the job that found them is not done. No
    // box waits for an answer here: an unattended export must go on.
    const JobOutcome failed = failedJob(QStringLiteral("ItemErr.csv存檔失敗"), words);
    noteRunFailure();
    WriteFGLog(QStringLiteral("系統"), failed.status, Severity::Failure);
    if (told)
        *told = failed;
    return false;
}

void takeOffMissingList(const QStringList& coded) {
    QList<ItemErrRow> rows = ItemErrList::instance().rows();
    const qsizetype before = rows.size();
    rows.removeIf([&](const ItemErrRow& row) { return coded.contains(row.name); });
    if (rows.size() == before)
        return;
    ItemErrList::instance().setRows(rows);
    // A list saved empty would keep its old rows in the file.
    if (rows.isEmpty())
        trapFailure(QStringLiteral("SaveItemErr"), Record::Log, [] { removeFile(itemErrFile()); });
    else
        SaveItemErr();
    WriteFGLog(QStringLiteral("單品代碼"), QStringLiteral("已從缺少代碼的清單移除") +
                                               QString::number(before - rows.size()) +
                                               QStringLiteral("個品名"));
}
