#pragma once

#include "dialogs/KeypadWindow.h"

// The numeric keypad, for times and numeric host addresses. Its display takes no typing:
// keys and buttons change it.
class frmNumKey : public KeypadWindow {
    Q_OBJECT
  public:
    static frmNumKey& instance();

    // True when the operator confirmed; pvInputText then holds the display, which may be
    // empty. False when he left; pvInputText is untouched. masked shows "*" per character.
    static bool ShowInput2(QString& pvInputText, const QString& pvHead,
                           const std::optional<QString>& pvDefault = std::nullopt,
                           bool masked = false);

  protected:
    bool previewKey(QObject* watched, QKeyEvent* event) override;
    void afterButton(QPushButton* button) override;

  private:
    explicit frmNumKey(QWidget* parent = nullptr);
};
