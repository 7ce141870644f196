/*
 * Keeps a label's whole text in QLabel but paints it cut to the current width. The tooltip is
 * refreshed on every text change and resize, since whether the text is cut depends on both.
 */
#include "traffic/ElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace traffic {

namespace {
constexpr int MinChars = 16;
}  // namespace

ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {}

void ElidedLabel::SetTexts(const QString& text, const QString& tip) {
  // Nothing is done when both texts are unchanged.
  if (text == QLabel::text() && tip == tip_) return;
  tip_ = tip;
  if (text != QLabel::text()) setText(text);
  ShowTip();
}

bool ElidedLabel::Elided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

QSize ElidedLabel::minimumSizeHint() const {
  QSize size = QLabel::minimumSizeHint();
  // Caps the minimum at MinChars average characters so the bar can shrink the label; a shorter
  // text keeps its own smaller minimum.
  size.setWidth(std::min(size.width(), fontMetrics().averageCharWidth() * MinChars));
  return size;
}

void ElidedLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  const QRect area = contentsRect();
  const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
  style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  ShowTip();
}

void ElidedLabel::ShowTip() {
  const QString tip = Elided() ? text() + QLatin1Char('\n') + tip_ : tip_;
  if (toolTip() != tip) setToolTip(tip);
}

}  // namespace traffic
