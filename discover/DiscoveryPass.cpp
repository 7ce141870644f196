#include "discover/DiscoveryPass.h"

#include <QCoreApplication>

#include "discover/DiscRespEvent.h"

namespace discover {

Q_LOGGING_CATEGORY(lcDiscPass, "discover.pass")

namespace {

// Replies from this address are never listed (a fixed address of the maker's own test setup).
constexpr char DefaultIgnoreIP[] = "192.168.1.51";
constexpr uint32_t HostOctetMask = 0xFF;

std::unique_ptr<TUDPMediaAbs> MakeTransport(DiscoveryMode mode) {
  if (mode == DiscoveryMode::Multicast) return std::make_unique<TUDPMulticast>();
  return std::make_unique<TUDPNorm>();
}

bool IsSweepMode(DiscoveryMode mode) { return mode == DiscoveryMode::ScanSubnet || mode == DiscoveryMode::ScanRange; }

}  // namespace

TUDP_Disc_Pass::TUDP_Disc_Pass(DiscoveryMode mode, QObject* parent)
    : QObject(parent), IgnoreIP_(DefaultIgnoreIP), Transport_(MakeTransport(mode)), Mode_(mode) {
  connect(&Timer_, &QTimer::timeout, this, &TUDP_Disc_Pass::TimerTick);
  Transport_->OnRead = [this](TUDPMediaAbs* sender, const QByteArray& data, const std::string& ip, int port) {
    UDPRead(sender, data, ip, port);
  };
}

TUDP_Disc_Pass::~TUDP_Disc_Pass() {
  Timer_.stop();
  Transport_->OnRead = nullptr;
}

int TUDP_Disc_Pass::Open(uint16_t port) {
  Transport_->SetPort(port);
  const int result = Transport_->Open();
  if (result > 0) IsOpen_ = true;
  return result;
}

int TUDP_Disc_Pass::Close() {
  const int result = Transport_->Close();
  IsOpen_ = false;
  return result;
}

void TUDP_Disc_Pass::SetRange(uint32_t first, uint32_t last) {
  RangeStart_ = first;
  RangeEnd_ = last;
  RangeNext_ = first;
}

int TUDP_Disc_Pass::AddListener(QObject* window, QEvent::Type message) {
  if (!IsOpen_) return NotOpen;
  if (ListenerCount_ >= MaxListeners) return ListenersFull;
  Listeners_[ListenerCount_++] = TListener{window, message};
  return 1;
}

void TUDP_Disc_Pass::Start(int interval) {
  Interval_ = interval;
  if (interval <= 0) {
    SetTimerEnabled(false);
    SetTimerInterval(0);
    return;
  }
  SetTimerEnabled(true);
  if (Mode_ == DiscoveryMode::Broadcast || Mode_ == DiscoveryMode::Multicast) {
    SetTimerInterval(Interval_);
    SendRequest();
  } else if (IsSweepMode(Mode_)) {
    SetTimerInterval(SweepTickMs);
    RangeNext_ = RangeStart_;
  } else if (Mode_ == DiscoveryMode::ScanList) {
    // One request now; the timer keeps its interval (0 on a new pass: it never fires).
    SendRequest();
  }
}

int TUDP_Disc_Pass::SendRequest() {
  if (!IsOpen_) return NotOpen;
  const DiscoveryRequest request = MakeRequest(SeqNo_);
  ++SeqNo_;  // 16 bits: wraps from 65535 to 0
  Transport_->Send(QByteArray(reinterpret_cast<const char*>(request.data()), static_cast<qsizetype>(request.size())));
  return 1;
}

void TUDP_Disc_Pass::TimerTick() {
  if (IsSweepMode(Mode_)) {
    SweepTick();
  } else if (Mode_ == DiscoveryMode::Broadcast || Mode_ == DiscoveryMode::Multicast || Mode_ == DiscoveryMode::ScanList) {
    SendRequest();
  }
}

// One probe per tick from RangeStart on; host number 0 is skipped and the end
// mark itself is never probed. A pass over the top of the address space ends
// the sweep too, instead of wrapping round to 0.0.0.1.
void TUDP_Disc_Pass::SweepTick() {
  Transport_->SetAddress(Ipv4ToText(RangeNext_));
  const uint32_t probed = RangeNext_;
  ++RangeNext_;
  if ((RangeNext_ & HostOctetMask) == 0) ++RangeNext_;
  const bool wrapped = RangeNext_ <= probed;
  if (RangeNext_ > RangeEnd_ || wrapped) {
    SetTimerInterval(Interval_);
    RangeNext_ = RangeStart_;
    return;
  }
  SetTimerInterval(SweepTickMs);
  SendRequest();
}

void TUDP_Disc_Pass::UDPRead(TUDPMediaAbs*, const QByteArray& data, const std::string& peerIP, int peerPort) {
  if (peerIP == IgnoreIP_) return;
  const std::span<const uint8_t> datagram(reinterpret_cast<const uint8_t*>(data.constData()),
                                          static_cast<std::size_t>(data.size()));
  if (!IsReply(datagram)) return;
  ParsePostDiscXML(ReplyText(datagram), peerIP, peerPort);
}

void TUDP_Disc_Pass::ParsePostDiscXML(const std::string& text, const std::string& address, int port) {
  if (ListenerCount_ == 0) return;
  qCDebug(lcDiscPass).noquote() << " ParsePostDiscXML = " + QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  const std::optional<DeviceRecord> rec = ParseReply(Xml_, text, address, port);
  if (!rec) return;
  qCDebug(lcDiscPass).noquote() << "Sucessfully Parsed XML";
  for (int i = 0; i < ListenerCount_; ++i) {
    const TListener& listener = Listeners_[i];
    // A listener window that is gone gets nothing.
    if (!listener.Window) continue;
    QCoreApplication::postEvent(listener.Window, new TUDPDiscRespEvent(listener.Message, *rec));
  }
}

void TUDP_Disc_Pass::SetTimerEnabled(bool enabled) {
  if (TimerEnabled_ == enabled) return;
  TimerEnabled_ = enabled;
  ApplyTimer();
}

// Like a window timer, setting the interval it already has does not restart it.
void TUDP_Disc_Pass::SetTimerInterval(int interval) {
  if (TimerInterval_ == interval) return;
  TimerInterval_ = interval;
  ApplyTimer();
}

void TUDP_Disc_Pass::ApplyTimer() {
  if (TimerEnabled_ && TimerInterval_ > 0) {
    Timer_.start(TimerInterval_);
  } else {
    Timer_.stop();
  }
}

}  // namespace discover
