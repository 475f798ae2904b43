#include "items/ItemCodes.h"

#include "common/Failure.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Process.h"
#include "common/TextFile.h"
#include "common/TrimSpaces.h"
#include "db/Database.h"
#include "db/Dialect.h"

bool ImportItemData(const QString& path) {
    return trapFailure(QStringLiteral("ImportItemData"), Record::Report, [&] {
        const QStringList lines = readTextLines(path);
        if (lines.isEmpty())
            throw Failure(62, QStringLiteral("Input past end of file"));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString& line = lines.at(i);
            if (!line.isEmpty()) {
                const QStringList pieces = line.split(u',');
                if (pieces.size() < 2)
                    throw Failure(9, QStringLiteral("Subscript out of range: ") + path +
                                         QStringLiteral(" 第") + QString::number(i + 1) +
                                         QStringLiteral("行"));
                // The missing-item list saves a name that holds "," unquoted: such a line is
                // cut after its second piece and the operator should look at it.
                if (pieces.size() > 2)
                    WriteLog(QStringLiteral("匯入單品代碼:") + path + QStringLiteral(" 第") +
                             QString::number(i + 1) + QStringLiteral("行不只兩欄,請檢查:") + line);
                const QString name = trimSpaces(pieces.at(0));
                const QString code = trimSpaces(pieces.at(1));
                if (!code.isEmpty())
                    headOffice().execute(QStringLiteral("update menuitem set itemcode = ") +
                                         SqlQuote(code) + QStringLiteral(" where itemname = ") +
                                         SqlQuote(name));
            }
            SetStatusText(QStringLiteral("已處理") + QString::number(i) + QStringLiteral("行"));
            letEventsRun();
        }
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
