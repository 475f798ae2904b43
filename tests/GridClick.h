#pragma once

#include "dialogs/Grid.h"

#include <QHeaderView>
#include <QTest>

// Clicks a cell of a shown grid as the operator would; row 0 is the header row.
inline void clickGridCell(Grid* grid, int row, int col) {
    if (row < grid->headerRows()) {
        QHeaderView* header = grid->horizontalHeader();
        const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
        return;
    }
    const QRect cell = grid->visualRect(grid->model()->index(row - grid->headerRows(), col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}
