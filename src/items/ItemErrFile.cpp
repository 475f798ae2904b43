#include "items/ItemErrList.h"

#include "common/Failure.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/TextFile.h"
#include "common/TrimSpaces.h"

#include <QFile>

namespace {

const QString kHeader = QStringLiteral("品名,代碼");

} // namespace

void LoadItemErr() {
    ItemErrList& list = ItemErrList::instance();
    QList<ItemErrRow> rows;
    trapFailure(QStringLiteral("LoadItemErr"), Record::Report, [&] {
        const QString path = itemErrFile();
        if (!FileExists(path))
            return;
        list.clear();
        const QStringList lines = readTextLines(path);
        if (lines.isEmpty())
            throw Failure(62, QStringLiteral("Input past end of file"));
        int count = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            ++count;
            if (!lines.at(i).isEmpty()) {
                const QStringList pieces = lines.at(i).split(u',');
                if (pieces.size() < 2)
                    throw Failure(9, QStringLiteral("Subscript out of range"));
                rows.append({trimSpaces(pieces.at(0)), trimSpaces(pieces.at(1))});
                list.setRows(rows);
            }
            DispElaMsg(QStringLiteral("已載入") + QString::number(count) + QStringLiteral("行"));
            letEventsRun();
        }
        DispElaMsg(QStringLiteral("處理完成"));
    });
}

void SaveItemErr() {
    trapFailure(QStringLiteral("SaveItemErr"), Record::Report, [&] {
        if (ItemErrList::instance().rows().isEmpty())
            return;
        const QString path = itemErrFile();
        if (FileExists(path)) {
            if (!QFile::remove(path))
                throw Failure(75, QStringLiteral("Path/File access error: ") + path);
            letEventsRun();
        }
        // Read after the events ran: an edit made meanwhile is saved too.
        const QList<ItemErrRow> rows = ItemErrList::instance().rows();
        WriteTEXT(kHeader, path);
        for (const ItemErrRow& row : rows)
            WriteTEXT(row.name + u',' + row.code, path);
    });
}
