/*
 * Wraps QTableWidget so callers number rows the grid's way: row 0 is the header row, whose texts
 * live in the horizontal header items, and viewRow subtracts m_headerRows to reach the table's own
 * rows. Per-row data (tag, mark, outline node, collapsed state) lives in custom roles of vertical
 * header items created on demand. Cells are created lazily by cell() and styled by column
 * alignment and header-column count. A wrapping last column is refitted to the viewport after
 * column fits, resizes and mode changes.
 */
#include "dialogs/Grid.h"

#include "dialogs/WindowPlacement.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

// Ticks belong to the list's owner: the view must not turn one on a click or Space of its
// own, behind the list's back. Nothing in a grid is edited in place either.
class OwnerTicksDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Returning false for every event means the default handling never toggles a check state, and
    // with NoEditTriggers no editor opens.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override {
        return false;
    }
};

// Roles start past Qt::UserRole so they never clash with Qt's own roles on the same items.
enum RowRole { TagRole = Qt::UserRole + 1, MarkRole, NodeRole, CollapsedRole };

// Any value other than AlignCenter, unknown ones included, becomes left and vertically centred.
Qt::Alignment toQt(int alignment) {
    return alignment == Grid::AlignCenter ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace

Grid::Grid(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new OwnerTicksDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    // Row height follows the font: text height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setStretchLastSection(false);
    setColumnCount(0);
    setRowCount(0);
    // The lambda drops the row and column; listeners read currentGridRow and currentGridCol
    // instead.
    connect(this, &QTableWidget::cellClicked, this, [this] { emit gridClicked(); });
}

int Grid::rows() const {
    // With the header on and 5 table rows, rows() is 6.
    return rowCount() + m_headerRows;
}

void Grid::setRows(int count) {
    count = std::max(count, 0);
    // setRows(0) with a header first moves the header texts into a plain row, then removes every
    // row. setRows(1) keeps the header and empties the table.
    if (count < m_headerRows)
        setHeaderRows(count);
    setRowCount(count - m_headerRows);
}

int Grid::cols() const {
    return columnCount();
}

void Grid::setCols(int count) {
    count = std::max(count, 0);
    setColumnCount(count);
    // Existing alignments are kept, new columns start left, and shrinking drops the trailing
    // entries.
    m_alignments.resize(count, AlignLeft);
    for (int c = 0; c < count; ++c) {
        // Guarantees a header item per column, so header-row writes in setCellText and
        // setHeaderFormat can use it directly.
        if (!horizontalHeaderItem(c))
            setHorizontalHeaderItem(c, new QTableWidgetItem());
    }
}

void Grid::setHeaderRows(int count) {
    // Counts above 1 become 1.
    count = std::clamp(count, 0, 1);
    if (count == m_headerRows)
        return;
    // The header texts move between the column header and the first plain row, so the
    // grid keeps its rows and texts.
    if (count == 0) {
        // Turning the header off inserts a top row holding the header texts and blanks the header;
        // turning it on copies row 0 up and removes that row.
        insertRow(0);
        for (int c = 0; c < cols(); ++c) {
            auto* header = horizontalHeaderItem(c);
            setItem(0, c, new QTableWidgetItem(header ? header->text() : QString()));
            styleCell(item(0, c), c);
            if (header)
                header->setText(QString());
        }
        m_headerRows = 0;
        horizontalHeader()->hide();
    } else {
        for (int c = 0; c < cols(); ++c) {
            // With no plain rows the header texts become empty.
            const QString text = item(0, c) ? item(0, c)->text() : QString();
            if (!horizontalHeaderItem(c))
                setHorizontalHeaderItem(c, new QTableWidgetItem());
            horizontalHeaderItem(c)->setText(text);
        }
        if (rowCount() > 0)
            removeRow(0);
        m_headerRows = 1;
        horizontalHeader()->show();
    }
}

void Grid::setHeaderCols(int count) {
    m_headerCols = std::max(count, 0);
    // Only existing items are restyled; cells created later are styled by cell().
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < cols(); ++c)
            if (QTableWidgetItem* it = item(r, c))
                styleCell(it, c);
}

void Grid::setHeaderFormat(const QString& format) {
    const QStringList fields = format.split(QLatin1Char('|'));
    // Resets the column count to the number of fields, for example "No|^Name" gives 2 columns,
    // column 1 centred with caption "Name".
    setCols(int(fields.size()));
    for (int c = 0; c < fields.size(); ++c) {
        QString caption = fields[c];
        if (caption.startsWith(QLatin1Char('^'))) {
            caption.remove(0, 1);
            setColumnAlignment(c, AlignCenter);
        }
        if (m_headerRows > 0)
            horizontalHeaderItem(c)->setText(caption);
        else
            setCellText(0, c, caption);
    }
}

QString Grid::cellText(int row, int col) const {
    // Out-of-range cells read as empty instead of failing, so scans such as findRow and clearCells
    // need no bounds checks.
    if (col < 0 || col >= cols() || row < 0 || row >= rows())
        return QString();
    if (isHeaderRow(row))
        return horizontalHeaderItem(col) ? horizontalHeaderItem(col)->text() : QString();
    // Cells never written have no item and read as empty.
    const QTableWidgetItem* it = item(viewRow(row), col);
    return it ? it->text() : QString();
}

void Grid::setCellText(int row, int col, const QString& text) {
    if (col < 0 || col >= cols() || row < 0 || row >= rows())
        return;
    if (isHeaderRow(row)) {
        horizontalHeaderItem(col)->setText(text);
        return;
    }
    // cell() creates and styles the item when it is absent.
    cell(row, col)->setText(text);
}

int Grid::currentGridRow() const {
    const int r = currentRow();
    // Table row to grid numbering: with a header, table row 0 is grid row 1.
    return r < 0 ? -1 : r + m_headerRows;
}

int Grid::currentGridCol() const {
    return currentColumn();
}

void Grid::selectCell(int row, int col) {
    // Negative rows count as header rows and are ignored too.
    if (isHeaderRow(row) || row >= rows())
        return;
    setCurrentCell(viewRow(row), col);
}

QString Grid::currentText() const {
    return cellText(currentGridRow(), currentGridCol());
}

void Grid::setCurrentText(const QString& text) {
    setCellText(currentGridRow(), currentGridCol(), text);
}

void Grid::appendRow(const QString& text) {
    // r is a table row; cell() takes grid rows, hence r + m_headerRows. Tab-separated parts beyond
    // the column count are dropped.
    const int r = rowCount();
    insertRow(r);
    const QStringList parts = text.split(QLatin1Char('\t'));
    for (int c = 0; c < parts.size() && c < cols(); ++c)
        cell(r + m_headerRows, c)->setText(parts[c]);
    if (m_wrapLast)
        resizeRowToContents(r);
}

void Grid::removeGridRow(int row) {
    if (!isHeaderRow(row) && row < rows())
        removeRow(viewRow(row));
}

void Grid::clearCells() {
    // Writes only non-empty cells, so empty cells get no items created.
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if (!cellText(r, c).isEmpty())
                setCellText(r, c, QString());
}

int Grid::findRow(const QString& text, int firstRow, int col) const {
    // Exact, case-sensitive match; the header row is searched when firstRow is 0.
    for (int r = std::max(firstRow, 0); r < rows(); ++r)
        if (cellText(r, col) == text)
            return r;
    return -1;
}

QVariant Grid::rowTag(int row) const {
    const QTableWidgetItem* it = rowItem(row);
    return it ? it->data(TagRole) : QVariant();
}

void Grid::setRowTag(int row, const QVariant& tag) {
    if (QTableWidgetItem* it = ensureRowItem(row))
        it->setData(TagRole, tag);
}

bool Grid::rowMarked(int row) const {
    const QTableWidgetItem* it = rowItem(row);
    return it && it->data(MarkRole).toBool();
}

void Grid::setRowMarked(int row, bool marked) {
    if (QTableWidgetItem* it = ensureRowItem(row))
        it->setData(MarkRole, marked);
}

void Grid::setCellTick(int row, int col, bool ticked) {
    if (isHeaderRow(row) || row >= rows() || col < 0 || col >= cols())
        return;
    QTableWidgetItem* it = cell(row, col);
    // Checkable, so that screen readers say an unticked row can be ticked; the view leaves
    // the tick to the owner (OwnerTicksDelegate).
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setData(Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
}

bool Grid::isOutlineNode(int row) const {
    const QTableWidgetItem* it = rowItem(row);
    return it && it->data(NodeRole).toBool();
}

void Grid::setOutlineNode(int row, bool node) {
    if (QTableWidgetItem* it = ensureRowItem(row)) {
        it->setData(NodeRole, node);
        if (QTableWidgetItem* first = cell(row, 0)) {
            QFont font = first->font();
            font.setBold(node);
            first->setFont(font);
        }
        describeNode(row);
    }
}

int Grid::nodeCollapsed(int row) const {
    const QTableWidgetItem* it = rowItem(row);
    // Rows without a row item, and nodes never set, read as Expanded (0).
    return it ? it->data(CollapsedRole).toInt() : Expanded;
}

void Grid::setNodeCollapsed(int row, int state) {
    // Rows that are not nodes are ignored.
    if (!isOutlineNode(row))
        return;
    ensureRowItem(row)->setData(CollapsedRole, state);
    applyNodeState(row);
}

void Grid::openOutline(int level) {
    for (int r = m_headerRows; r < rows(); ++r)
        if (isOutlineNode(r))
            setNodeCollapsed(r, level > 0 ? Expanded : Collapsed);
}

void Grid::applyNodeState(int row) {
    // A node controls only the rows up to the next node: with nodes at 1 and 4, collapsing 1 hides
    // rows 2 and 3.
    const bool hide = nodeCollapsed(row) == Collapsed;
    for (int r = row + 1; r < rows() && !isOutlineNode(r); ++r)
        setRowHidden(viewRow(r), hide);
    describeNode(row);
}

void Grid::describeNode(int row) {
    // A table has no folded state of its own: screen readers hear it with the node's cell.
    QString state;
    if (isOutlineNode(row))
        state =
            nodeCollapsed(row) == Collapsed ? QStringLiteral("已收合") : QStringLiteral("已展開");
    // Rows that are not nodes get an empty description, which clears one left from an earlier node
    // state.
    cell(row, 0)->setData(Qt::AccessibleDescriptionRole, state);
}

int Grid::topVisibleRow() const {
    const int r = rowAt(0);
    // rowAt(0) is the table row at the viewport top, or -1 for an empty table, which maps to the
    // first data row.
    return r < 0 ? m_headerRows : r + m_headerRows;
}

void Grid::setTopVisibleRow(int row) {
    if (row < m_headerRows || row >= rows())
        return;
    scrollTo(model()->index(viewRow(row), 0), QAbstractItemView::PositionAtTop);
}

void Grid::fitColumns(int first, int last) {
    // A wrapping last column takes its width from the others: when they change, its rows
    // need other heights.
    const int fitted = m_wrapLast ? cols() - 2 : cols() - 1;
    for (int c = std::max(first, 0); c <= last && c <= fitted; ++c)
        resizeColumnToContents(c);
    fillWithLastColumn();
}

void Grid::setWrappingLastColumn(bool on) {
    m_wrapLast = on;
    setWordWrap(on);
    setTextElideMode(on ? Qt::ElideNone : Qt::ElideRight);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fillWithLastColumn();
}

void Grid::fillWithLastColumn() {
    if (!m_wrapLast || cols() == 0)
        return;
    int others = 0;
    for (int c = 0; c < cols() - 1; ++c)
        others += columnWidth(c);
    // At least two text heights wide, even when the other columns already fill the viewport.
    const int width = std::max(viewport()->width() - others, 2 * fontMetrics().height());
    // Skipping an unchanged width avoids measuring every row again on each resize.
    if (columnWidth(cols() - 1) == width)
        return;
    setColumnWidth(cols() - 1, width);
    resizeRowsToContents();
}

void Grid::resizeEvent(QResizeEvent* event) {
    QTableWidget::resizeEvent(event);
    fillWithLastColumn();
}

int Grid::columnWidthTwips(int col) const {
    // Widths read at 15 twips per pixel: 100 pixels gives 1500.
    return columnWidth(col) * 15;
}

void Grid::setColumnWidthTwips(int col, int width) {
    setColumnWidth(col, twips(width));
}

int Grid::rowHeightTwips(int row) const {
    if (isHeaderRow(row))
        return horizontalHeader()->height() * 15;
    return rowHeight(viewRow(row)) * 15;
}

void Grid::setRowHeightTwips(int row, int height) {
    if (!isHeaderRow(row) && row < rows())
        setRowHeight(viewRow(row), twips(height));
}

void Grid::setColumnAlignment(int col, int alignment) {
    if (col < 0 || col >= cols())
        return;
    m_alignments[col] = alignment;
    // Only existing items change; cells created later get the alignment through styleCell.
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, col))
            it->setTextAlignment(alignmentOf(col));
}

void Grid::setHeaderAlignment(int col, int alignment) {
    if (QTableWidgetItem* header = horizontalHeaderItem(col))
        header->setTextAlignment(toQt(alignment));
}

void Grid::setRangeBackColor(int row1, int col1, int row2, int col2, const QColor& color) {
    // The start is clamped past the header rows, so the header row is never coloured; missing
    // cells are created.
    for (int r = std::max(row1, m_headerRows); r <= row2 && r < rows(); ++r)
        for (int c = std::max(col1, 0); c <= col2 && c < cols(); ++c)
            cell(r, c)->setBackground(color);
}

QColor Grid::cellBackColor(int row, int col) const {
    if (isHeaderRow(row) || row >= rows() || col < 0 || col >= cols())
        return QColor();
    const QTableWidgetItem* it = item(viewRow(row), col);
    const QBrush brush = it ? it->background() : QBrush();
    // A cell never coloured has NoBrush and reports the grid's base colour.
    return brush.style() == Qt::NoBrush ? gridBackColor() : brush.color();
}

QColor Grid::gridBackColor() const {
    return palette().color(QPalette::Base);
}

void Grid::setDrawing(bool on) {
    // Disabling updates keeps a refill from painting row by row; the viewport update repaints once
    // when drawing resumes.
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

void Grid::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Qt codes special keys above 0xffff, so Key_Return alone would give 4; both Enter keys map to
    // 13. Key_A (0x41) gives 65 and Key_Escape gives 0.
    emit keyDown(enter ? 13 : (key & 0xffff));
    QTableWidget::keyPressEvent(event);
}

QTableWidgetItem* Grid::cell(int row, int col) {
    const int r = viewRow(row);
    QTableWidgetItem* it = item(r, col);
    if (!it) {
        it = new QTableWidgetItem();
        // Styled before it is placed, so a new cell takes its column's alignment and header-column
        // look.
        styleCell(it, col);
        setItem(r, col, it);
    }
    return it;
}

QTableWidgetItem* Grid::rowItem(int row) const {
    if (isHeaderRow(row) || row >= rows())
        return nullptr;
    // The vertical header is hidden, so its items only carry the per-row roles.
    return verticalHeaderItem(viewRow(row));
}

QTableWidgetItem* Grid::ensureRowItem(int row) {
    if (isHeaderRow(row) || row >= rows())
        return nullptr;
    QTableWidgetItem* it = verticalHeaderItem(viewRow(row));
    if (!it) {
        it = new QTableWidgetItem();
        setVerticalHeaderItem(viewRow(row), it);
    }
    return it;
}

Qt::Alignment Grid::alignmentOf(int col) const {
    return toQt(col < m_alignments.size() ? m_alignments[col] : AlignLeft);
}

void Grid::styleCell(QTableWidgetItem* item, int col) const {
    item->setTextAlignment(alignmentOf(col));
    if (col < m_headerCols) {
        // Header columns take the button colour and cannot be selected.
        item->setBackground(palette().color(QPalette::Button));
        item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
    }
}
