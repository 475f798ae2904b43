#pragma once

#include <QString>

// The ERP item codes in the column itemcode of the head-office table menuitem, matched by
// item name (several rows may share a name). All of these run on the head-office connection;
// all but ImportItemData throw Failure, for the caller to record under its own label.

// Reads a file of item names and codes in the layout of ItemErr.csv (a header line, then
// "name,code" per line, code page 950; the code is what follows the last ",", so a name may
// hold commas) and gives every menuitem row of each name its code; lines without a code
// change nothing. Every line is checked first: a file with a line without ",", with a code
// but no name, with a code that itemCodeProblem refuses, or with bytes that are no Big5
// text changes nothing.
// The names that got a code leave the missing-item list. True when the whole file was
// imported; otherwise problem (when given) receives why in the operator's words (the lines
// at fault, or the line whose update failed: the lines before it stay imported), the
// operator log says it with the file's name and the error log keeps the failure's own text.
bool ImportItemData(const QString& path, QString* problem = nullptr);

// Why code cannot be an item's ERP code, in the operator's words; empty when it can. A code
// goes into the ERP records unquoted and into ItemErr.csv after a ",": it may hold neither
// a comma nor anything that breaks a record (breaksRecord).
QString itemCodeProblem(const QString& code);

// The query of the item pick list: every distinct item name in name order, or those that
// hold filter when it is not empty.
QString itemPickSql(const QString& filter);
// The code an item name already has; empty when none of its rows has one.
QString itemCodeOf(const QString& name);
bool itemExists(const QString& name);
// Gives every menuitem row of that name the code; the number of rows changed.
int setItemCode(const QString& name, const QString& code);
