#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QTextEdit;
class QTimer;

// The timed message: modal, it beeps every second and closes itself after its seconds,
// or at once on a character key or a click on the message. A new window for every message.
class frmMsg : public QDialog {
    Q_OBJECT
  public:
    // Shows message modally for pvSeconds seconds and returns when it has closed.
    static void ShowMsg(const QString& message, int pvSeconds = 3);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit frmMsg(QWidget* parent = nullptr);
    void Timer1_Timer();

    QFrame* m_Frame1;
    QTextEdit* m_txtMsg;
    QLabel* m_lblCustName;
    QLabel* m_lblMsg;
    QLabel* m_imgLogo;
    QTimer* m_Timer1;
    int m_seconds = 3;
    int m_ticks = 0;
};
