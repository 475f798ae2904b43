/*
 * Runs the query on the head-office connection inside an operator job. With drawing off, it cuts
 * the grid back to its header rows and appends each result row as its cells' texts joined by tabs.
 * Afterwards drawing resumes and the first data row becomes current.
 */
#include "dialogs/FGLoad.h"

#include "db/Database.h"
#include "dialogs/Grid.h"
#include "dialogs/OperatorJob.h"

bool FGLoad(Grid& pFG, const QString& pvSQL) {
    bool loaded = false;
    Recordset result;
    runOperatorJob(QStringLiteral("FGLoad\npvSQL:") + pvSQL, QStringLiteral("無法讀取清單"), [&] {
        result = headOffice().execute(pvSQL);
        pFG.setDrawing(false);
        pFG.setRows(pFG.headerRows());
        if (result.atEnd())
            return;
        pFG.setCols(result.fieldCount());
        for (; !result.atEnd(); result.moveNext()) {
            QStringList cells;
            for (int f = 0; f < result.fieldCount(); ++f)
                cells << result.text(f);
            pFG.appendRow(cells.join(QLatin1Char('\t')));
        }
        loaded = true;
    });
    // Runs whether the job succeeded or not, releasing the copied rows.
    result.close();
    pFG.setDrawing(true);
    if (pFG.rows() >= 2)
        pFG.selectCell(1, 0);
    return loaded;
}
