#include "items/ItemCodes.h"

#include "common/Failure.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Process.h"
#include "common/TextFile.h"
#include "common/TrimSpaces.h"
#include "db/Database.h"
#include "db/Dialect.h"

namespace {

// "FILE 第N行" of a message about one line of the import.
QString lineOf(const QString& path, qsizetype index) {
    return path + QStringLiteral(" 第") + QString::number(index + 1) + QStringLiteral("行");
}

} // namespace

bool ImportItemData(const QString& path) {
    return trapFailure(QStringLiteral("ImportItemData"), Record::Report, [&] {
        const QList<QByteArray> lines = splitLines(readImportFile(path));
        if (lines.isEmpty())
            throw Failure(62, QStringLiteral("Input past end of file: ") + path);
        int updated = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray& raw = lines.at(i);
            // Bytes that are no code page 950 text come back as "?" or U+FFFD; stored, they
            // would be a name that no item has.
            const QString line = fromCp950(raw);
            if (line.count(u'?') != raw.count('?') || line.contains(QChar(0xFFFD)) ||
                line.contains(QChar(u'\0')))
                throw Failure(5, QStringLiteral("無法辨識的字元: ") + lineOf(path, i));
            if (!line.isEmpty()) {
                const QStringList pieces = line.split(u',');
                if (pieces.size() < 2)
                    throw Failure(9, QStringLiteral("Subscript out of range: ") + lineOf(path, i));
                // The missing-item list saves a name that holds "," unquoted: such a line is
                // cut after its second piece and the operator should look at it.
                if (pieces.size() > 2)
                    WriteLog(QStringLiteral("匯入單品代碼:") + lineOf(path, i) +
                             QStringLiteral("不只兩欄,請檢查:") + line);
                const QString name = trimSpaces(pieces.at(0));
                const QString code = trimSpaces(pieces.at(1));
                if (!code.isEmpty()) {
                    int changed = 0;
                    try {
                        changed = setItemCode(name, code);
                    } catch (const Failure& failure) {
                        throw Failure(failure.number(),
                                      failure.description() + u' ' + lineOf(path, i));
                    }
                    if (changed > 0)
                        ++updated;
                    else
                        WriteFGLog(QStringLiteral("單品代碼"),
                                   QStringLiteral("找不到品名:") + name);
                }
            }
            SetStatusText(QStringLiteral("已處理") + QString::number(i) + QStringLiteral("行"));
            letEventsRun();
        }
        WriteFGLog(QStringLiteral("單品代碼"), QStringLiteral("已更新") + QString::number(updated) +
                                                   QStringLiteral("個品名的代碼"));
        DispElaMsg(QStringLiteral("處理完成"));
    });
}

QString itemPickSql(const QString& filter) {
    QString sql = QStringLiteral("select distinct itemName from menuitem ");
    if (!filter.isEmpty())
        sql += QStringLiteral(" where itemname like ") +
               SqlQuote(QStringLiteral("%") + filter + QStringLiteral("%"));
    return sql + QStringLiteral(" order by itemname ");
}

QString itemCodeOf(const QString& name) {
    Recordset rs = headOffice().execute(QStringLiteral("select distinct itemcode from menuitem ") +
                                        QStringLiteral(" where itemname = ") + SqlQuote(name));
    for (; !rs.atEnd(); rs.moveNext()) {
        const QString code = rs.text(QStringLiteral("itemcode"));
        if (!code.isEmpty())
            return code;
    }
    return QString();
}

bool itemExists(const QString& name) {
    return !headOffice()
                .execute(QStringLiteral("select * from menuitem ") +
                         QStringLiteral(" where itemname = ") + SqlQuote(name))
                .atEnd();
}

int setItemCode(const QString& name, const QString& code) {
    int changed = 0;
    headOffice().execute(QStringLiteral("update menuitem set itemcode =  ") + SqlQuote(code) +
                             QStringLiteral(" where itemname = ") + SqlQuote(name),
                         &changed);
    return changed;
}
