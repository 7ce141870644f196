#pragma once
// Fits a list's columns to their contents (captions and rows), never below their
// designed widths and never shrinking, until the user sizes a column or widths the user
// set are restored: from then on the widths are the user's. The last column stretches
// to the view's edge and is not fitted.
#include <QObject>
#include <QTimer>
#include <vector>

class QTreeView;

namespace traffic {

class ColumnFitter : public QObject {
  Q_OBJECT
 public:
  // Rows arriving in a burst are fitted once, this long after the first of them.
  static constexpr int FitDelayMs = 500;

  ColumnFitter(QTreeView* view, std::vector<int> designedWidths, QObject* parent = nullptr);

  // Widths the user set in an earlier run; fitting stops. Ignored unless one per column.
  void Keep(const std::vector<int>& widths);
  // Whether the widths are still fitted (no user widths yet).
  [[nodiscard]] bool Fitting() const { return fitting_; }
  [[nodiscard]] std::vector<int> Widths() const;
  // Widens every fitted column that is narrower than its contents now.
  void Fit();

 private:
  void Schedule();
  void OnSectionResized(int column, int oldSize, int newSize);
  void Resize(int column, int width);
  [[nodiscard]] int CaptionWidth(int column) const;

  QTreeView* view_;
  std::vector<int> designed_;
  bool fitting_ = true;
  bool resizing_ = false;  // our own resizes are not the user's
  QTimer fitTimer_;
};

}  // namespace traffic
