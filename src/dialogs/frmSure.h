#pragma once

#include <QDialog>
#include <QStringList>

class ElasticPanel;
class Grid;
class QFrame;
class QPushButton;

// The message and confirmation window: a message, an OK button, an optional cancel button
// and an optional list. Loaded once and only hidden between calls, so it keeps its list.
class frmSure : public QDialog {
    Q_OBJECT
  public:
    static frmSure& instance();

    // pvReturn "N" (any case): a plain message with OK alone; otherwise a question with OK
    // and cancel. True when OK was pressed.
    static bool SHOWMSG(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn,
                        const QString& pvButtonOKTitle = QStringLiteral("確定"),
                        const QString& pvButtonCancelTitle = QStringLiteral("取消"),
                        bool pbShortSize = false);

    // The list filled from a query result, turned on its side: one row per field (its name
    // in the header column), one column per result row. Result needs atEnd, moveNext,
    // fieldCount, fieldName and text, as a recordset has them.
    template <class Result>
    static bool SHOWMSG(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn,
                        Result* pRST, const QString& pvButtonOKTitle,
                        const QString& pvButtonCancelTitle, bool pbShortSize) {
        if (pRST)
            instance().PickRST(*pRST);
        return SHOWMSG(pvMsg, pvTitle, pvReturn, pvButtonOKTitle, pvButtonCancelTitle, pbShortSize);
    }

    // The list from field names and the rows of a result, each row's values in field order.
    void fillList(const QStringList& names, const QList<QStringList>& rows);

    template <class Result> void PickRST(Result& pRST) {
        QStringList names;
        QList<QStringList> rows;
        for (int f = 0; f < pRST.fieldCount(); ++f)
            names << pRST.fieldName(f);
        for (; !pRST.atEnd(); pRST.moveNext()) {
            QStringList row;
            for (int f = 0; f < pRST.fieldCount(); ++f)
                row << pRST.text(f);
            rows << row;
        }
        fillList(names, rows);
    }

  protected:
    // The close box and Esc answer no, whatever the previous call answered.
    void reject() override;

  private:
    explicit frmSure(QWidget* parent = nullptr);
    bool present(const QString& pvMsg, const QString& pvTitle, const QString& pvReturn,
                 const QString& okTitle, const QString& cancelTitle, bool pbShortSize);
    void placeButtons(bool question);

    QFrame* m_ela1;
    ElasticPanel* m_elaMsg;
    QFrame* m_elaList;
    Grid* m_fgList;
    QFrame* m_elaSure;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
    bool m_answer = false;
};
