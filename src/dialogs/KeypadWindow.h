#pragma once

#include <QDialog>
#include <QList>
#include <optional>

class ElasticPanel;
class QFrame;
class QGridLayout;
class QLineEdit;
class QPushButton;

// What both on-screen keypads share: the display, the digit keys, back, clear, leave and
// confirm, the status panel, and the modal run that hands the confirmed text back.
class KeypadWindow : public QDialog {
    Q_OBJECT
  public:
    QLineEdit* display() const { return m_txtDisp; }

  protected:
    KeypadWindow(const QString& name, QWidget* parent);

    // Builds the digit pad: digits 0-9, "00" (cmdNum(10)), cmdBack, cmdDel, cmdExit and
    // cmdEnter, to be placed by the keypad.
    void createKeys();
    // Digits 7-9, 4-6 and 1-3 in rows 0 to 2, then 0 and "00" at the start of row 3.
    void addDigitKeys(QGridLayout* keys);
    // Key preview: every key pressed anywhere in the window comes here first.
    void watchKeys();
    virtual bool previewKey(QObject* watched, QKeyEvent* event) = 0;
    // After a button that changed the display.
    virtual void afterButton(QPushButton* button) = 0;

    // Steps shared by both ShowInput2: status text, plain display, preset, cleared flag,
    // bottom right corner, modal; the display's text when confirmed.
    bool run(QString& pvInputText, const std::optional<QString>& pvDefault, bool masked);

    void setStatus(const QString& text);
    void appendText(const QString& text);
    void cmdBack_Click();
    void cmdDel_Click();
    void cmdEnter_Click();
    void cmdExit_Click();

    bool eventFilter(QObject* watched, QEvent* event) override;

    QLineEdit* m_txtDisp;
    QList<QPushButton*> m_cmdNum; // index 0-9 the digits, 10 "00"
    QPushButton* m_cmdDot = nullptr;
    QPushButton* m_cmdBack;
    QPushButton* m_cmdDel;
    QPushButton* m_cmdExit;
    QPushButton* m_cmdEnter;
    QFrame* m_elaSBar;
    ElasticPanel* m_elaMsg;
    bool m_confirmed = false;
};
