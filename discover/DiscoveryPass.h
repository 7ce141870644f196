#pragma once
// One discovery pass: sends requests on a timer (repeated to the broadcast addresses or
// the multicast group, or as a sweep over unicast ranges), filters the replies, parses
// them into device records and announces each one with deviceFound.
#include <QByteArray>
#include <QElapsedTimer>
#include <QMetaMethod>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "discover/DatagramTransport.h"
#include "discover/core/AddressSweep.h"
#include "discover/core/DeviceRecord.h"
#include "discover/core/DiscoverOptions.h"
#include "discover/core/DiscoveryActivity.h"
#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/XmlParser.h"

// Records travel to their listeners through the event loop, as copies.
Q_DECLARE_METATYPE(discover::DeviceRecord)

namespace discover {

class InterfaceSource;
class UdpTransport;

class DiscoveryPass : public QObject {
  Q_OBJECT
 public:
  static constexpr int RepeatIntervalMs = 5000;  // what the window and the listing start with
  static constexpr int SweepTickMs = 10;         // gap between two probes of a sweep
  // Ticks a probe waits for room in a full send buffer before it is tried anyway.
  static constexpr int MaxWaitingTicks = 50;

  // Multicast uses a multicast transport, every other mode plain UDP.
  explicit DiscoveryPass(DiscoveryMode mode, QObject* parent = nullptr);
  ~DiscoveryPass() override;

  // Scan Range: from first up to the end mark last, which is not probed.
  void SetRange(uint32_t first, uint32_t last);
  // Scan List: the ranges in order; none makes it broadcast like Broadcast.
  void SetScanList(std::vector<SweepRange> ranges);
  // Scan Subnet: addresses swept per subnet.
  void SetSubnetLimit(uint32_t limit);
  // The interfaces behind Scan Subnet and the directed broadcasts; default: the system's.
  // Not owned.
  void SetInterfaces(const InterfaceSource* interfaces);
  // Range, list and limit from a setup, as the window and the listing make it; Scan
  // Subnet plans its sweep from the interfaces there are now.
  void Configure(const DiscoverySetup& setup);

  // Binds the transport to port on receiveAddress; one that cannot be bound raises UdpError.
  void Open(uint16_t port, const std::string& receiveAddress = AnyAddress);
  void Close();
  // interval 0 stops the timer. The repeat modes send one request at once; a request
  // that cannot be sent is announced with requestFailed.
  void Start(int interval);
  // False (nothing sent) while closed. A refused send raises UdpError. A request to the
  // limited broadcast address goes to each subnet's broadcast address too.
  bool SendRequest();
  // Refresh: a sweep begins again at its first address; the repeat modes send at once.
  void Restart();
  // The timer's handler; what it fails with is announced, never thrown.
  void OnTimerTick();

  const std::string& IgnoreAddress() const { return ignoreAddress_; }
  bool IsOpen() const { return open_; }
  uint16_t SeqNo() const { return seqNo_; }
  DiscoveryMode Mode() const { return mode_; }
  bool Sweeps() const { return IsSweep(mode_, scanList_.empty()); }
  int Interval() const { return interval_; }
  uint32_t RangeStart() const { return rangeStart_; }
  uint32_t RangeEnd() const { return rangeEnd_; }
  bool TimerEnabled() const { return timerEnabled_; }
  int TimerInterval() const { return timerInterval_; }
  DatagramTransport& Transport() { return *transport_; }

  // What the status line shows.
  DiscoveryActivity Activity() const;
  const IgnoredReplies& Ignored() const { return ignored_; }
  // Scan Subnet: the subnets larger than the limit and what of them is swept.
  const std::vector<std::string>& CappedSubnets() const { return capped_; }
  // How long a device waits for the next request: the interval, or a whole sweep round
  // with its pause.
  int RequestPeriodMs() const;
  uint64_t RequestsSent() const { return requestsSent_; }
  uint64_t RequestsFailed() const { return requestsFailed_; }

 signals:
  // Connect with Qt::QueuedConnection: the record then reaches its listener through
  // the event loop, after the datagram's handler is done.
  void deviceFound(const discover::DeviceRecord& record);
  // A datagram's handler failed.
  void errorOccurred(std::exception_ptr error);
  // A request could not be sent (UdpError); the pass goes on.
  void requestFailed(std::exception_ptr error);
  // A reply was dropped; Ignored() counts why.
  void replyIgnored();
  // Scan Subnet found other subnets to sweep (an interface came or went).
  void planChanged();

 private:
  void OnDatagram(const QByteArray& datagram, const QString& senderAddress, int senderPort);
  void AnnounceReply(const std::string& text, const std::string& address, int port);
  void SweepTick();
  // SendRequest, with a failure announced instead of thrown.
  void TrySendRequest();
  void Replan();
  void SetTimerEnabled(bool enabled);
  void SetTimerInterval(int interval);
  // Like a window timer: it fires only while enabled with a positive interval.
  void ApplyTimer();

  std::string ignoreAddress_;
  XmlParser xml_;
  DatagramTransport* transport_;  // a child
  UdpTransport* udp_ = nullptr;   // the transport, when it is plain UDP
  const InterfaceSource* interfaces_;
  QTimer timer_;
  bool timerEnabled_ = false;
  int timerInterval_ = 0;
  bool open_ = false;
  uint16_t seqNo_ = 0;
  DiscoveryMode mode_ = DiscoveryMode::Broadcast;
  int interval_ = 0;
  uint32_t rangeStart_ = 0;
  uint32_t rangeEnd_ = 0;
  std::vector<SweepRange> scanList_;
  uint32_t subnetLimit_;
  AddressSweep sweep_;
  std::vector<std::string> capped_;
  bool replanDue_ = true;  // at the start of the next sweep round
  bool sweeping_ = false;  // inside a round, not in the pause after it
  int waitingTicks_ = 0;
  QElapsedTimer roundClock_;          // since the first probe of the round
  std::vector<uint32_t> broadcasts_;  // directed broadcasts of the last request
  IgnoredReplies ignored_;
  uint64_t requestsSent_ = 0;
  uint64_t requestsFailed_ = 0;
};

}  // namespace discover
