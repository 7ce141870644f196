#pragma once
// One discovery pass: sends requests on a timer (repeated to one broadcast or
// multicast address, or as a sweep over a unicast range), filters the replies,
// parses them into DeviceRecord and posts a copy to every listener.
#include <QEvent>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "discover/core/DiscoveryProtocol.h"
#include "discover/DatagramTransport.h"
#include "discover/core/XmlParser.h"

namespace discover {

Q_DECLARE_LOGGING_CATEGORY(lcDiscPass)

class TUDP_Disc_Pass : public QObject {
  Q_OBJECT
 public:
  static constexpr int MaxListeners = 10;
  static constexpr int SweepTickMs = 10;  // gap between two probes of a sweep
  static constexpr int NotOpen = -1;
  static constexpr int ListenersFull = -2;

  // mode: a DiscoveryMode code; 1 uses multicast, every other mode plain UDP.
  explicit TUDP_Disc_Pass(DiscoveryMode mode, QObject* parent = nullptr);
  ~TUDP_Disc_Pass() override;

  // The transport's result (1); IsOpen after a result above 0. Bind errors raise EUDPError.
  int Open(uint16_t port);
  int Close();
  void SetRange(uint32_t first, uint32_t last);
  // 1 when added; NotOpen, or ListenersFull at MaxListeners.
  int AddListener(QObject* window, QEvent::Type message);
  // interval 0 stops the timer.
  void Start(int interval);
  // 1 when sent; NotOpen (nothing sent). A refused send raises EUDPError.
  int SendRequest();
  void TimerTick();
  // The transport's read handler.
  void UDPRead(TUDPMediaAbs* sender, const QByteArray& data, const std::string& peerIP, int peerPort);
  void ParsePostDiscXML(const std::string& text, const std::string& address, int port);

  const std::string& IgnoreIP() const { return IgnoreIP_; }
  bool IsOpen() const { return IsOpen_; }
  uint16_t SeqNo() const { return SeqNo_; }
  DiscoveryMode Mode() const { return Mode_; }
  int Interval() const { return Interval_; }
  uint32_t RangeStart() const { return RangeStart_; }
  uint32_t RangeEnd() const { return RangeEnd_; }
  uint32_t RangeNext() const { return RangeNext_; }
  int ListenerCount() const { return ListenerCount_; }
  bool TimerEnabled() const { return TimerEnabled_; }
  int TimerInterval() const { return TimerInterval_; }
  TUDPMediaAbs& Transport() { return *Transport_; }

 private:
  struct TListener {
    QPointer<QObject> Window;
    QEvent::Type Message = QEvent::None;
  };

  void SweepTick();
  void SetTimerEnabled(bool enabled);
  void SetTimerInterval(int interval);
  // A window timer fires only while enabled with a positive interval.
  void ApplyTimer();

  std::string IgnoreIP_;
  std::array<TListener, MaxListeners> Listeners_;
  int ListenerCount_ = 0;
  XmlParser Xml_;
  std::unique_ptr<TUDPMediaAbs> Transport_;
  QTimer Timer_;
  bool TimerEnabled_ = false;
  int TimerInterval_ = 0;
  bool IsOpen_ = false;
  uint16_t SeqNo_ = 0;
  DiscoveryMode Mode_ = DiscoveryMode::Broadcast;
  int Interval_ = 0;
  uint32_t RangeStart_ = 0;
  uint32_t RangeEnd_ = 0;
  uint32_t RangeNext_ = 0;
};

}  // namespace discover
