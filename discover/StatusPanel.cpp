#include "discover/StatusPanel.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>

namespace discover {

namespace {

QLabel* NamedLabel(const char* objectName, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(objectName);
  return label;
}

}  // namespace

StatusPanel::StatusPanel(QWidget* parent) : QWidget(parent) {
  problemLabel_ = NamedLabel("problemLabel", this);
  problemLabel_->setWordWrap(true);
  problemLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  problemLabel_->setFrameShape(QFrame::StyledPanel);
  problemLabel_->setMargin(4);
  // A pale yellow bar with dark text: seen at a glance, readable in any style.
  QPalette notice = problemLabel_->palette();
  notice.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc8));
  notice.setColor(QPalette::WindowText, QColor(0x50, 0x30, 0x00));
  problemLabel_->setPalette(notice);
  problemLabel_->setAutoFillBackground(true);
  problemLabel_->hide();

  statusBar_ = new QStatusBar(this);
  statusBar_->setObjectName("statusBar");
  statusBar_->setSizeGripEnabled(false);
  activityLabel_ = NamedLabel("activityLabel", statusBar_);
  // A long range list is cut at the window's edge (the tool tip holds it whole) rather
  // than widening the window.
  activityLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ignoredLabel_ = NamedLabel("ignoredLabel", statusBar_);
  statusBar_->addWidget(activityLabel_, 1);
  statusBar_->addPermanentWidget(ignoredLabel_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(problemLabel_);
  layout->addWidget(statusBar_);
}

void StatusPanel::ShowActivity(const QString& text) {
  if (activityLabel_->text() == text) return;
  activityLabel_->setText(text);
  activityLabel_->setToolTip(text);
}

void StatusPanel::ShowIgnored(const QString& text, const QString& detail) {
  ignoredLabel_->setText(text);
  ignoredLabel_->setToolTip(detail);
}

void StatusPanel::ShowProblems(const QStringList& lines) {
  const QString text = lines.join('\n');
  if (problemLabel_->text() != text) problemLabel_->setText(text);
  problemLabel_->setVisible(!lines.isEmpty());
}

}  // namespace discover
