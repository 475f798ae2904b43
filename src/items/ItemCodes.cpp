#include "items/ItemCodes.h"

#include "common/Failure.h"
#include "common/Logs.h"
#include "common/OperatorLog.h"
#include "common/Paths.h"
#include "common/Process.h"
#include "common/RecordField.h"
#include "common/TextFile.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "items/ItemErrList.h"

namespace {

const QString kLabel = QStringLiteral("ImportItemData");
const QString kLogType = QStringLiteral("單品代碼");
// Lines found wrong that the operator log names one by one; the count covers the rest.
constexpr int kNamedProblems = 10;

// "第N行" of the line at index (the header is line 1).
QString lineNumber(qsizetype index) {
    return QStringLiteral("第") + QString::number(index + 1) + QStringLiteral("行");
}

struct ImportLine {
    qsizetype index;
    QString name;
    QString code;
};

// What is wrong with a data line, in the operator's words; empty when it can be imported.
// A line that could only be read by guessing is wrong: stored, it would be a name no item
// has, or the code of another name.
QString lineProblem(const QByteArray& raw, const QString& line) {
    // Bytes that are no code page 950 text come back as "?" or U+FFFD.
    if (line.count(u'?') != raw.count('?') || line.contains(QChar(0xFFFD)) ||
        line.contains(QChar(u'\0')))
        return QStringLiteral("有無法辨識的字元(不是Big5文字)");
    if (line.isEmpty())
        return QString();
    QString name;
    QString code;
    if (!splitItemErrLine(line, name, code))
        return QStringLiteral("沒有逗號分開品名和代碼");
    if (name.isEmpty() && !code.isEmpty())
        return QStringLiteral("有代碼但沒有品名");
    return code.isEmpty() ? QString() : itemCodeProblem(code);
}

// The data lines of the file, every one checked before anything is written; problems
// receives "第N行:what" of each wrong line.
QList<ImportLine> checkedLines(const QList<QByteArray>& raw, QStringList& problems) {
    QList<ImportLine> lines;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const QString line = fromCp950(raw.at(i));
        const QString problem = lineProblem(raw.at(i), line);
        if (!problem.isEmpty()) {
            problems.append(lineNumber(i) + u':' + problem);
            continue;
        }
        ImportLine read{i, {}, {}};
        splitItemErrLine(line, read.name, read.code);
        lines.append(read);
    }
    return lines;
}

} // namespace

bool ImportItemData(const QString& path, QString* problem) {
    // The operator reads what went wrong in the operator log and the box; the error log
    // keeps the program's own failure texts.
    QString told;
    const auto fail = [&](const QString& message) {
        told = message;
        WriteFGLog(kLogType, QStringLiteral("匯入單品代碼失敗:") + path + u' ' + message,
                   Severity::Failure);
    };
    // Where the import stands when a failure ends it.
    QString failing = QStringLiteral("無法讀取這個檔案(請看錯誤記錄檔)");
    bool whole = false;
    trapFailure(kLabel, Record::Log, [&] {
        const QList<QByteArray> raw = splitLines(readImportFile(path));
        if (raw.isEmpty()) {
            fail(QStringLiteral("檔案是空的"));
            return;
        }
        QStringList problems;
        const QList<ImportLine> lines = checkedLines(raw, problems);
        if (!problems.isEmpty()) {
            fail(QString::number(problems.size()) + QStringLiteral("行有誤,沒有更新任何代碼"));
            const QStringList named = problems.mid(0, kNamedProblems);
            for (const QString& line : named)
                WriteFGLog(kLogType, line, Severity::Failure);
            told += u'\n' + named.join(u'\n') +
                    (problems.size() > named.size() ? QStringLiteral("\n…") : QString());
            return;
        }
        int updated = 0;
        QStringList coded;
        for (const ImportLine& line : lines) {
            if (!line.code.isEmpty()) {
                failing = lineNumber(line.index) +
                          QStringLiteral("更新資料庫失敗(請看錯誤記錄檔),前面已更新") +
                          QString::number(updated) + QStringLiteral("個品名的代碼");
                if (setItemCode(line.name, line.code) > 0) {
                    ++updated;
                    coded.append(line.name);
                } else {
                    WriteFGLog(kLogType, QStringLiteral("找不到品名:") + line.name);
                }
            }
            SetStatusText(QStringLiteral("已處理") + QString::number(line.index) +
                          QStringLiteral("行"));
            letEventsRun();
        }
        failing = QStringLiteral("匯入時發生錯誤(請看錯誤記錄檔)");
        WriteFGLog(kLogType, QStringLiteral("已更新") + QString::number(updated) +
                                 QStringLiteral("個品名的代碼"));
        takeOffMissingList(coded);
        DispElaMsg(QStringLiteral("處理完成"));
        whole = true;
    });
    if (!whole && told.isEmpty())
        fail(failing);
    if (!whole && problem)
        *problem = told;
    return whole;
}

QString itemCodeProblem(const QString& code) {
    if (breaksRecord(code))
        return QStringLiteral("代碼") + kBreaksRecord;
    if (code.contains(u','))
        return QStringLiteral("代碼含有逗號");
    return QString();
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
