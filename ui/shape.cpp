/*
 * Paints the fill over the whole widget first, then the border on top of its outermost pixels.
 */
#include "ui/shape.h"

#include <QPainter>

namespace meresszim {

Shape::Shape(QWidget* parent, QColor fill, QColor border)
    : QWidget(parent), fill_(fill), border_(border) {}

void Shape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), fill_);
  painter.setPen(border_);
  // A one-pixel outline extends one pixel beyond the given size, so a widget 100 wide needs a
  // rectangle of 99.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace meresszim
