#pragma once

#include <QMainWindow>

// The main window: the operator's console and the host of the service clock.
class fmKestrun : public QMainWindow {
    Q_OBJECT
public:
    explicit fmKestrun(QWidget* parent = nullptr);
};
