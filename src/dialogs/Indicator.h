#pragma once

#include <QColor>
#include <QWidget>

// A round lamp of one colour, grey while it is not lit, optionally marked with a pause
// sign: the service's go, wait and error indicators.
class Indicator : public QWidget {
    Q_OBJECT
  public:
    Indicator(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    bool isLit() const { return m_lit; }
    void setLit(bool lit);
    // Two bars across the lamp: the service is paused.
    bool hasPauseMark() const { return m_pauseMark; }
    void setPauseMark(bool on);
    QSize sizeHint() const override { return QSize(24, 24); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_color;
    bool m_lit = false;
    bool m_pauseMark = false;
};
