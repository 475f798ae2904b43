#pragma once

#include <QColor>
#include <QTableWidget>
#include <QVariant>

class QTableWidgetItem;

// The grid of every list on screen. Rows and columns count from 0 and row 0 is the header
// row: it is drawn as the table's column header, so it stays in place while the list
// scrolls. A grid without header row (header rows 0) shows its rows plainly.
class Grid : public QTableWidget {
    Q_OBJECT
  public:
    // Alignments as the callers give them.
    enum Alignment { AlignLeft = 1, AlignCenter = 4 };
    // Collapsed states of an outline node.
    enum Collapsed { Expanded = 0, Collapsed = 2 };

    explicit Grid(QWidget* parent = nullptr);

    // Counts include the header row; fewer rows than header rows also drop the header.
    int rows() const;
    void setRows(int count);
    int cols() const;
    void setCols(int count);
    int headerRows() const { return m_headerRows; }
    void setHeaderRows(int count); // 0 or 1
    int headerCols() const { return m_headerCols; }
    void setHeaderCols(int count);

    // "a|^b|c": one field per column, the caption of its header cell; "^" centres the column.
    void setHeaderFormat(const QString& format);

    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString& text);

    // The current cell; -1 when there is none.
    int currentGridRow() const;
    int currentGridCol() const;
    void selectCell(int row, int col);
    QString currentText() const;
    void setCurrentText(const QString& text);

    // Adds a row at the end; each tab moves to the next cell.
    void appendRow(const QString& text);
    void removeGridRow(int row);
    // Empties every cell text; rows and columns stay.
    void clearCells();
    // First row from firstRow on whose cell in col equals text; -1 when none.
    int findRow(const QString& text, int firstRow, int col) const;

    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant& tag);
    // A yes/no mark per row, apart from the current cell.
    bool rowMarked(int row) const;
    void setRowMarked(int row, bool marked);
    // A tick drawn in a cell, also read out by screen readers (as checkable, ticked or not);
    // the operator's clicks never change it by themselves.
    void setCellTick(int row, int col, bool ticked);

    // Outline: a node hides (Collapsed) or shows (Expanded) the rows under it up to the
    // next node. openOutline(0) collapses every node, a higher level expands them all.
    bool isOutlineNode(int row) const;
    void setOutlineNode(int row, bool node);
    int nodeCollapsed(int row) const;
    void setNodeCollapsed(int row, int state);
    void openOutline(int level);

    int topVisibleRow() const;
    void setTopVisibleRow(int row);

    void fitColumns(int first, int last);
    // The last column fills the width the others leave and wraps its text, each row as high
    // as its text needs: a long line neither runs out of sight nor pushes the header away.
    void setWrappingLastColumn(bool on);
    int columnWidthTwips(int col) const;
    void setColumnWidthTwips(int col, int width);
    int rowHeightTwips(int row) const;
    void setRowHeightTwips(int row, int height);

    void setColumnAlignment(int col, int alignment);
    void setHeaderAlignment(int col, int alignment);

    void setRangeBackColor(int row1, int col1, int row2, int col2, const QColor& color);
    QColor cellBackColor(int row, int col) const;
    QColor gridBackColor() const;

    // Drawing off while a list is refilled, on again at the end.
    void setDrawing(bool on);

  signals:
    // The operator clicked a cell; it is the current cell now.
    void gridClicked();
    // A key went down over the grid; Enter is 13.
    void keyDown(int keyCode);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Also the view's area changing size (a scroll bar coming or going).
    void resizeEvent(QResizeEvent* event) override;

  private:
    int viewRow(int row) const { return row - m_headerRows; }
    bool isHeaderRow(int row) const { return row < m_headerRows; }
    QTableWidgetItem* cell(int row, int col);
    QTableWidgetItem* rowItem(int row) const;
    QTableWidgetItem* ensureRowItem(int row);
    Qt::Alignment alignmentOf(int col) const;
    void styleCell(QTableWidgetItem* item, int col) const;
    void applyNodeState(int row);
    void describeNode(int row);
    // The wrapping last column takes the width the others leave in view; its rows are
    // measured again when that changes.
    void fillWithLastColumn();

    bool m_wrapLast = false;
    int m_headerRows = 1;
    int m_headerCols = 0;
    QList<int> m_alignments;
};
