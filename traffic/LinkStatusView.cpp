#include "traffic/LinkStatusView.h"

#include <QLabel>
#include <QStatusBar>

#include "traffic/Latin1Text.h"
#include "traffic/core/LinkStatus.h"
#include "traffic/links/LinkList.h"
#include "traffic/links/LinkSupervisor.h"

namespace traffic {

LinkStatusView::LinkStatusView(const LinkList& links, QStatusBar& bar, const toolkit::Clock& clock,
                               QObject* parent)
    : QObject(parent), links_(links), bar_(bar), clock_(clock) {
  timer_.setInterval(RefreshMs);
  connect(&timer_, &QTimer::timeout, this, &LinkStatusView::Refresh);
  connect(&links_, &LinkList::statusChanged, this, &LinkStatusView::Refresh);
  timer_.start();
}

void LinkStatusView::Resize(std::size_t count) {
  while (fields_.size() > count) {
    bar_.removeWidget(fields_.back());
    delete fields_.back();
    fields_.pop_back();
  }
  while (fields_.size() < count) {
    auto* field = new QLabel;
    field->setObjectName("linkStatus");
    bar_.addPermanentWidget(field);
    fields_.push_back(field);
  }
}

void LinkStatusView::Refresh() {
  std::vector<const LinkSupervisor*> shown;
  for (std::size_t i = 0; i < links_.Count(); ++i) {
    const LinkSupervisor& watch = links_.SupervisorAt(i);
    if (watch.Status().Phase != LinkPhase::Closed) shown.push_back(&watch);
  }
  Resize(shown.size());
  const toolkit::DateTime now = clock_.Now();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const LinkSupervisor& watch = *shown[i];
    const std::string name = watch.Link().StatusName();
    const QString text = Latin1(LinkFieldText(name, watch.Status(), watch.Tally(), now));
    const QString tip = Latin1(LinkTotalsText(name, watch.Status(), watch.Tally()));
    if (fields_[i]->text() != text) fields_[i]->setText(text);
    if (fields_[i]->toolTip() != tip) fields_[i]->setToolTip(tip);
  }
}

}  // namespace traffic
