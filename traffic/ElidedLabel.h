#pragma once
// A status-bar label that may be narrower than its text: the text then ends in "..." and
// the tooltip starts with it whole, above the tooltip's own lines.
#include <QLabel>

namespace traffic {

class ElidedLabel : public QLabel {
  Q_OBJECT
 public:
  explicit ElidedLabel(QWidget* parent = nullptr);

  // The whole text and the lines the tooltip always shows.
  void SetTexts(const QString& text, const QString& tip);
  [[nodiscard]] bool Elided() const;
  // Room for the start of the text; the rest may go when the bar is short of space.
  [[nodiscard]] QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowTip();

  QString tip_;
};

}  // namespace traffic
