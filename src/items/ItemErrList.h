#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The list of items without an ERP code. The export adds to it; the window's grid
// fgItemErr shows and edits it; ItemErr.csv in the program folder keeps it.
struct ItemErrRow {
    QString name;
    QString code;
};

struct JobOutcome;

class ItemErrList : public QObject {
    Q_OBJECT
public:
    static ItemErrList& instance();

    const QList<ItemErrRow>& rows() const { return m_rows; }
    // Appends name with an empty code unless a row of that name exists.
    void addMissing(const QString& name);
    void setRows(const QList<ItemErrRow>& rows);
    void clear();

signals:
    void changed();

private:
    QList<ItemErrRow> m_rows;
};

// A data line of ItemErr.csv (or a file in its layout) read as the list writes it: the name,
// ",", the code. Codes hold no comma, so the code is what follows the last one and a name
// keeps its commas; both without leading and trailing spaces. False for a line without ",".
bool splitItemErrLine(const QString& line, QString& name, QString& code);

// Full path of ItemErr.csv in the program folder.
QString itemErrFile();
void LoadItemErr();
// Writes the list to ItemErr.csv in one step. A failure is recorded in the error log, said in
// the operator log, and counted as work the running job could not finish: the items without
// a code are in no file. False then; told (when given) receives that failure in the
// operator's words, for the window.
bool SaveItemErr(JobOutcome* told = nullptr);

// The names that were just given a code leave the list, and the list is saved (without rows
// left, ItemErr.csv is removed: the list starts anew, as when the operator deletes it). The
// operator log says how many left.
void takeOffMissingList(const QStringList& coded);
