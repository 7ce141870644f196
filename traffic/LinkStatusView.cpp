/*
 * Keeps a row of status-bar labels in step with the receiver links that are not closed. Refresh
 * gathers those supervisors, keeps only the first MaxFields - 1 when there are more than
 * MaxFields, matches the label count through Resize, sets each label's text and tooltip, and hands
 * the overflow to ShowMore. It runs on a steady one-second timer and on a single-shot timer that
 * statusChanged starts only while idle, so changes within CoalesceMs share one refresh.
 */
#include "traffic/LinkStatusView.h"

#include <QLabel>
#include <QStatusBar>
#include <QStringList>

#include "traffic/ElidedLabel.h"
#include "traffic/Latin1Text.h"
#include "traffic/core/LinkStatus.h"
#include "traffic/links/LinkList.h"
#include "traffic/links/LinkSupervisor.h"

namespace traffic {

LinkStatusView::LinkStatusView(const LinkList& links, QStatusBar& bar, const toolkit::Clock& clock, QObject* parent)
    : QObject(parent), links_(links), bar_(bar), clock_(clock) {
  timer_.setInterval(RefreshMs);
  connect(&timer_, &QTimer::timeout, this, &LinkStatusView::Refresh);
  soon_.setSingleShot(true);
  soon_.setInterval(CoalesceMs);
  connect(&soon_, &QTimer::timeout, this, &LinkStatusView::Refresh);
  connect(&links_, &LinkList::statusChanged, this, [this] {
    if (!soon_.isActive()) soon_.start();
  });
  timer_.start();
}

void LinkStatusView::Resize(std::size_t count) {
  while (fields_.size() > count) {
    bar_.removeWidget(fields_.back());
    // removeWidget only takes the label off the bar; the delete is what frees it.
    delete fields_.back();
    fields_.pop_back();
  }
  while (fields_.size() < count) {
    auto* field = new ElidedLabel;  // cut short, not cut off, when the window is narrow
    field->setObjectName("linkStatus");
    bar_.addPermanentWidget(field);
    fields_.push_back(field);
  }
}

void LinkStatusView::ShowMore(const std::vector<const LinkSupervisor*>& rest, toolkit::DateTime now) {
  if (rest.empty()) {
    delete more_;
    more_ = nullptr;
    return;
  }
  if (!more_) {
    more_ = new QLabel;
    more_->setObjectName("linkStatusMore");
    bar_.addPermanentWidget(more_);
  }
  // Example: seven open links give three fields and "+4 more links", with four tooltip lines.
  const QString text = QStringLiteral("+%1 more links").arg(rest.size());
  QStringList tip;
  for (std::size_t i = 0; i < rest.size() && i < MaxTipLines; ++i)
    tip << Latin1(LinkFieldText(rest[i]->Link().StatusName(), rest[i]->Status(), rest[i]->Tally(), now));
  if (rest.size() > MaxTipLines) tip << QStringLiteral("...");
  // Text and minimum width change only with the count, so a steady count leaves the bar's layout
  // alone.
  if (more_->text() != text) {
    more_->setText(text);
    more_->setMinimumWidth(more_->sizeHint().width());  // the count stays whole when fields squeeze
  }
  more_->setToolTip(tip.join(QLatin1Char('\n')));
}

void LinkStatusView::Refresh() {
  std::vector<const LinkSupervisor*> shown;
  for (std::size_t i = 0; i < links_.Count(); ++i) {
    const LinkSupervisor& watch = links_.SupervisorAt(i);
    if (watch.Status().Phase != LinkPhase::Closed) shown.push_back(&watch);
  }
  const toolkit::DateTime now = clock_.Now();
  // Beyond MaxFields the status bar would outgrow any screen: the rest share one field.
  std::vector<const LinkSupervisor*> rest;
  // Exactly MaxFields links each keep their own field; one more and the last field goes to the
  // count, covering two or more links.
  if (shown.size() > MaxFields) {
    rest.assign(shown.begin() + MaxFields - 1, shown.end());
    shown.resize(MaxFields - 1);
  }
  Resize(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const LinkSupervisor& watch = *shown[i];
    const std::string name = watch.Link().StatusName();
    const QString text = Latin1(LinkFieldText(name, watch.Status(), watch.Tally(), now));
    const QString tip = Latin1(LinkTotalsText(name, watch.Status(), watch.Tally()));
    fields_[i]->SetTexts(text, tip);
  }
  ShowMore(rest, now);
}

}  // namespace traffic
