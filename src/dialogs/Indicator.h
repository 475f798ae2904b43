#pragma once

#include <QColor>
#include <QWidget>

// A round lamp of one colour: the service's go, wait and error indicators.
class Indicator : public QWidget {
    Q_OBJECT
  public:
    Indicator(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return m_color; }
    QSize sizeHint() const override { return QSize(24, 24); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor m_color;
};
