#pragma once
// The event that carries one discovered device from the discovery pass to a
// listener window: the Linux stand-in for a registered window message whose
// parameter is a global memory block. Each listener gets its own copy.
#include <QEvent>

#include "discover/core/DiscoveryProtocol.h"

namespace discover {

// Registered once per process, like a registered window message.
inline const QEvent::Type WM_UDPDISCRESP = static_cast<QEvent::Type>(QEvent::registerEventType());

class TUDPDiscRespEvent : public QEvent {
 public:
  TUDPDiscRespEvent(QEvent::Type type, const DeviceRecord& rec) : QEvent(type), Rec(rec) {}
  const DeviceRecord Rec;
};

}  // namespace discover
