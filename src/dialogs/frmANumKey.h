#pragma once

#include "dialogs/KeypadWindow.h"

// The keypad with letters, a few signs and the digits, for names, codes, folders and
// passwords. Its display also takes typing from a keyboard.
class frmANumKey : public KeypadWindow {
    Q_OBJECT
  public:
    static frmANumKey& instance();

    // As frmNumKey::ShowInput2.
    static bool ShowInput2(QString& pvInputText, const QString& pvHeader,
                           const std::optional<QString>& pvDefault = std::nullopt,
                           bool masked = false);

  protected:
    bool previewKey(QObject* watched, QKeyEvent* event) override;
    void afterButton(QPushButton* button) override;
    bool event(QEvent* event) override;

  private:
    explicit frmANumKey(QWidget* parent = nullptr);
    QList<QPushButton*> m_cmdAlpha; // index 0-30; 0 and 28 hidden
    bool m_forwarding = false;
};
