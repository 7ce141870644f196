/*
 * Lists the IPv4 addresses of the system's interfaces that are up, running and not loopback, one
 * entry per address. An interface with two IPv4 addresses therefore yields two entries with the
 * same name.
 */
#include "discover/SystemInterfaces.h"

#include <QNetworkInterface>

namespace discover {

std::vector<LocalInterface> SystemInterfaces::UpInterfaces() const {
  std::vector<LocalInterface> interfaces;
  for (const QNetworkInterface& link : QNetworkInterface::allInterfaces()) {
    const QNetworkInterface::InterfaceFlags flags = link.flags();
    // An interface must be both up and running to count, and loopback is skipped even then.
    if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
        flags.testFlag(QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : link.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      interfaces.push_back({.Name = link.name().toStdString(),
                            .Address = entry.ip().toIPv4Address(),
                            .PrefixLength = entry.prefixLength(),
                            .CanBroadcast = flags.testFlag(QNetworkInterface::CanBroadcast)});
    }
  }
  return interfaces;
}

}  // namespace discover
