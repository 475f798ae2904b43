/*
 * Unit tests for Grid. A header format of "|"-separated titles sets the columns and fills row 0,
 * and a "^" marks a centred column. Rows are added as tab-separated text. Grid's own row numbers
 * count the header row. Row indexes taken from the model, rowCount and isRowHidden start after it,
 * so the tests use both kinds side by side. Row tags, marks, outline nodes, back colours,
 * selection and the gridClicked and keyDown signals are checked against those row numbers.
 */
#include "dialogs/Grid.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Collects one column's text from every row, 0 to rows() - 1, header included.
QStringList column(const Grid& grid, int col) {
    QStringList texts;
    for (int r = 0; r < grid.rows(); ++r)
        texts << grid.cellText(r, col);
    return texts;
}

TEST(Grid, HeaderFormatMakesRowZeroTheHeaderAndCentresMarkedColumns) {
    Grid grid;
    grid.setHeaderFormat(QStringLiteral("產品名稱|^代碼|備註"));
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.rows(), 1);
    // The second title is stored without its "^".
    EXPECT_EQ(column(grid, 1), QStringList{QStringLiteral("代碼")});
    // Fields beyond the column count are dropped: the fourth field, "extra", is not stored
    // anywhere.
    grid.appendRow(QStringLiteral("雞腿飯\tA123\tx\textra"));
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cellText(1, 0), QStringLiteral("雞腿飯"));
    EXPECT_EQ(grid.cellText(1, 2), QStringLiteral("x"));
    // Only the "^" column is centred; the other columns are left-aligned and centred vertically.
    EXPECT_EQ(grid.item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(grid.item(0, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
}

TEST(Grid, RowsShrinkFromTheEndAndRemovedRowsTakeTheirTagsAlong) {
    Grid grid;
    grid.setHeaderFormat(QStringLiteral("A"));
    for (const char* name : {"a", "b", "c", "d"})
        grid.appendRow(QString::fromLatin1(name));
    // Each data row is tagged with its letter in upper case, so a row that has moved can still be
    // recognised by its tag.
    for (int r = 1; r < grid.rows(); ++r)
        grid.setRowTag(r, grid.cellText(r, 0).toUpper());
    grid.setRowMarked(3, true);

    grid.removeGridRow(2); // b goes, c and d move up with their tags and marks
    EXPECT_EQ(column(grid, 0), (QStringList{"A", "a", "c", "d"}));
    EXPECT_EQ(grid.rowTag(2).toString(), QStringLiteral("C"));
    // The mark was set on c at row 3 and moved with c to row 2, so row 3, now d, is unmarked.
    EXPECT_FALSE(grid.rowMarked(3));
    EXPECT_TRUE(grid.rowMarked(2));

    grid.removeGridRow(0); // the header row cannot be removed
    EXPECT_EQ(grid.rows(), 4);
    // setRows drops rows from the end, and setRows(1) keeps only the header.
    grid.setRows(2);
    EXPECT_EQ(column(grid, 0), (QStringList{"A", "a"}));
    grid.setRows(1);
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("A"));
}

TEST(Grid, FindRowSearchesFromTheFirstRowGiven) {
    Grid grid;
    grid.setHeaderFormat(QStringLiteral("名稱|代碼"));
    for (const char* row : {"x\t1", "y\t2", "x\t3"})
        grid.appendRow(QString::fromLatin1(row));
    struct Case {
        QString text;
        int first, col, expected;
    } cases[] = {
        {"x", 1, 0, 1},  {"x", 2, 0, 3},    {"x", 4, 0, -1},    {"3", 0, 1, 3},
        {"z", 1, 0, -1}, {"名稱", 0, 0, 0}, {"名稱", 1, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.findRow(c.text, c.first, c.col), c.expected)
            << c.text.toStdString() << " from " << c.first;
}

TEST(Grid, CollapsedNodeHidesItsRowsUpToTheNextNode) {
    Grid grid;
    grid.setHeaderFormat(QStringLiteral("區|店"));
    for (const char* row : {"N\t", "N\tS1", "N\tS2", "C\t", "C\tS3"})
        grid.appendRow(QString::fromLatin1(row));
    // Rows 1 and 4 become outline nodes. Collapsing row 1 hides every row up to the next node,
    // which is rows 2 and 3.
    grid.setOutlineNode(1, true);
    grid.setOutlineNode(4, true);

    grid.setNodeCollapsed(1, Grid::Collapsed);
    // Rows 2 and 3 are view rows 1 and 2; the next node and its row stay shown.
    EXPECT_TRUE(grid.isRowHidden(1));
    EXPECT_TRUE(grid.isRowHidden(2));
    EXPECT_FALSE(grid.isRowHidden(3));
    EXPECT_FALSE(grid.isRowHidden(4));
    EXPECT_EQ(grid.nodeCollapsed(1), Grid::Collapsed);

    // After openOutline(0), the second node's child, at view row 4, is hidden as well.
    // openOutline(1) then shows every row again.
    grid.openOutline(0);
    EXPECT_TRUE(grid.isRowHidden(4));
    grid.openOutline(1);
    for (int viewRow = 0; viewRow < 5; ++viewRow)
        EXPECT_FALSE(grid.isRowHidden(viewRow));
}

TEST(Grid, WithoutHeaderRowEveryRowIsData) {
    Grid grid;
    grid.setHeaderFormat(QStringLiteral("欄"));
    // setRows(0) removes the header row too, so headerRows becomes 0 and both appended rows are
    // data.
    grid.setRows(0);
    EXPECT_EQ(grid.headerRows(), 0);
    grid.appendRow(QStringLiteral("first"));
    grid.appendRow(QStringLiteral("second"));
    EXPECT_EQ(column(grid, 0), (QStringList{"first", "second"}));
    // Turning the header back on reuses the existing first row as the header, leaving one data row
    // in the view.
    grid.setHeaderRows(1); // the first row becomes the header again
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.cellText(0, 0), QStringLiteral("first"));
    EXPECT_EQ(grid.rowCount(), 1);
}

TEST(Grid, TopVisibleRowScrollsAndCurrentCellFollowsSelection) {
    Grid grid;
    grid.resize(300, 200);
    grid.setHeaderFormat(QStringLiteral("n"));
    for (int i = 1; i <= 100; ++i)
        grid.appendRow(QString::number(i));
    grid.show();
    // Row 1 is the first data row, so it is the top row before any scrolling.
    EXPECT_EQ(grid.topVisibleRow(), 1);
    grid.setTopVisibleRow(40);
    EXPECT_EQ(grid.topVisibleRow(), 40);
    // Scrolling makes no cell current; nothing is current until selectCell.
    EXPECT_EQ(grid.currentGridRow(), -1);
    grid.selectCell(7, 0);
    EXPECT_EQ(grid.currentGridRow(), 7);
    // Row 7 holds "7" because data row 1 holds "1".
    EXPECT_EQ(grid.currentText(), QStringLiteral("7"));
}

TEST(Grid, BackColourOfARangeAndTheGridColourToTakeItOffAgain) {
    Grid grid;
    grid.setHeaderFormat(QStringLiteral("a|b|c"));
    grid.appendRow(QStringLiteral("1\t2\t3"));
    grid.appendRow(QStringLiteral("4\t5\t6"));
    // Colours row 1 from column 0 to column 2; row 2 keeps the grid's colour.
    grid.setRangeBackColor(1, 0, 1, 2, QColor(Qt::cyan));
    EXPECT_EQ(grid.cellBackColor(1, 2), QColor(Qt::cyan));
    EXPECT_EQ(grid.cellBackColor(2, 0), grid.gridBackColor());
    // Setting the grid's own back colour is how a range colour is taken off again.
    grid.setRangeBackColor(1, 0, 1, 2, grid.gridBackColor());
    EXPECT_EQ(grid.cellBackColor(1, 1), grid.gridBackColor());
}

TEST(Grid, AClickMakesTheCellCurrentAndKeysAreReportedWithEnterAs13) {
    Grid grid;
    grid.resize(300, 200);
    grid.setHeaderFormat(QStringLiteral("a|b"));
    grid.appendRow(QStringLiteral("1\t2"));
    grid.appendRow(QStringLiteral("3\t4"));
    grid.show();
    QSignalSpy clicks(&grid, &Grid::gridClicked);
    QSignalSpy keys(&grid, &Grid::keyDown);
    // Model index (1, 1) is grid row 2, because the model starts after the header row, as the
    // currentGridRow check below confirms.
    const QRect cell = grid.visualRect(grid.model()->index(1, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(grid.currentGridRow(), 2);
    EXPECT_EQ(grid.currentGridCol(), 1);
    EXPECT_EQ(grid.currentText(), QStringLiteral("4"));
    QTest::keyClick(&grid, Qt::Key_Return);
    ASSERT_EQ(keys.count(), 1);
    // keyDown's first argument is the key code, and Return arrives as 13.
    EXPECT_EQ(keys.at(0).at(0).toInt(), 13);
}

} // namespace
