#pragma once

#include <QWidget>

class Indicator;

// The service's three lamps as one element: green running, amber starting or working, red
// start failed, none lit while not started or paused; paused also shows a pause mark, so
// that the two grey states differ. Tab reaches it, and screen readers hear it as a status
// element named by the state in words (also its tooltip).
class ServiceLamp : public QWidget {
    Q_OBJECT
  public:
    explicit ServiceLamp(QWidget* parent = nullptr);

    Indicator* shpGo() const { return m_shpGo; }
    Indicator* shpWait() const { return m_shpWait; }
    Indicator* shpError() const { return m_shpError; }

    // lit: one of the three, or nullptr for none.
    void showState(Indicator* lit, const QString& words, bool paused);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Indicator* m_shpGo;
    Indicator* m_shpWait;
    Indicator* m_shpError;
};
