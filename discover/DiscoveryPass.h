#pragma once
// One discovery pass: sends requests on a timer (repeated to one broadcast or multicast
// address, or as a sweep over a unicast range), filters the replies, parses them into
// device records and announces each one with deviceFound.
#include <QByteArray>
#include <QMetaMethod>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <exception>
#include <string>

#include "discover/DatagramTransport.h"
#include "discover/core/DeviceRecord.h"
#include "discover/core/DiscoveryProtocol.h"
#include "discover/core/XmlParser.h"

// Records travel to their listeners through the event loop, as copies.
Q_DECLARE_METATYPE(discover::DeviceRecord)

namespace discover {

class DiscoveryPass : public QObject {
  Q_OBJECT
 public:
  static constexpr int RepeatIntervalMs = 5000;  // what the window and the listing start with
  static constexpr int SweepTickMs = 10;         // gap between two probes of a sweep

  // Multicast uses a multicast transport, every other mode plain UDP.
  explicit DiscoveryPass(DiscoveryMode mode, QObject* parent = nullptr);
  ~DiscoveryPass() override;

  // Binds the transport to port; one that cannot be bound raises UdpError.
  void Open(uint16_t port);
  void Close();
  void SetRange(uint32_t first, uint32_t last);
  // interval 0 stops the timer. A request that Start sends at once can raise UdpError.
  void Start(int interval);
  // False (nothing sent) while closed. A refused send raises UdpError.
  bool SendRequest();
  // The timer's handler; what it fails with is announced with errorOccurred.
  void OnTimerTick();

  const std::string& IgnoreAddress() const { return ignoreAddress_; }
  bool IsOpen() const { return open_; }
  uint16_t SeqNo() const { return seqNo_; }
  DiscoveryMode Mode() const { return mode_; }
  int Interval() const { return interval_; }
  uint32_t RangeStart() const { return rangeStart_; }
  uint32_t RangeEnd() const { return rangeEnd_; }
  uint32_t RangeNext() const { return rangeNext_; }
  bool TimerEnabled() const { return timerEnabled_; }
  int TimerInterval() const { return timerInterval_; }
  DatagramTransport& Transport() { return *transport_; }

 signals:
  // Connect with Qt::QueuedConnection: the record then reaches its listener through
  // the event loop, after the datagram's handler is done.
  void deviceFound(const discover::DeviceRecord& record);
  void errorOccurred(std::exception_ptr error);

 private:
  void OnDatagram(const QByteArray& datagram, const QString& senderAddress, int senderPort);
  void AnnounceReply(const std::string& text, const std::string& address, int port);
  void SweepTick();
  void SetTimerEnabled(bool enabled);
  void SetTimerInterval(int interval);
  // Like a window timer: it fires only while enabled with a positive interval.
  void ApplyTimer();

  std::string ignoreAddress_;
  XmlParser xml_;
  DatagramTransport* transport_;  // a child
  QTimer timer_;
  bool timerEnabled_ = false;
  int timerInterval_ = 0;
  bool open_ = false;
  uint16_t seqNo_ = 0;
  DiscoveryMode mode_ = DiscoveryMode::Broadcast;
  int interval_ = 0;
  uint32_t rangeStart_ = 0;
  uint32_t rangeEnd_ = 0;
  uint32_t rangeNext_ = 0;
};

}  // namespace discover
