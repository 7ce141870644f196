#include "discover/DiscoveryPass.h"

#include <optional>
#include <span>

#include "discover/Latin1.h"
#include "discover/LogCategories.h"
#include "discover/MulticastTransport.h"
#include "discover/UdpTransport.h"

namespace discover {

namespace {

// Replies from this address are never listed (a fixed address of the maker's own test setup).
constexpr char DefaultIgnoreAddress[] = "192.168.1.51";
constexpr uint32_t HostOctetMask = 0xFF;

DatagramTransport* MakeTransport(DiscoveryMode mode, QObject* parent) {
  if (mode == DiscoveryMode::Multicast) return new MulticastTransport(parent);
  return new UdpTransport(parent);
}

bool IsSweepMode(DiscoveryMode mode) { return mode == DiscoveryMode::ScanSubnet || mode == DiscoveryMode::ScanRange; }

bool IsRepeatMode(DiscoveryMode mode) { return mode == DiscoveryMode::Broadcast || mode == DiscoveryMode::Multicast; }

}  // namespace

DiscoveryPass::DiscoveryPass(DiscoveryMode mode, QObject* parent)
    : QObject(parent), ignoreAddress_(DefaultIgnoreAddress), transport_(MakeTransport(mode, this)), mode_(mode) {
  qRegisterMetaType<DeviceRecord>();
  connect(&timer_, &QTimer::timeout, this, &DiscoveryPass::OnTimerTick);
  connect(transport_, &DatagramTransport::datagramReceived, this, &DiscoveryPass::OnDatagram);
}

DiscoveryPass::~DiscoveryPass() { timer_.stop(); }

void DiscoveryPass::Open(uint16_t port) {
  transport_->SetPort(port);
  transport_->Open();
  open_ = true;
}

void DiscoveryPass::Close() {
  transport_->Close();
  open_ = false;
}

void DiscoveryPass::SetRange(uint32_t first, uint32_t last) {
  rangeStart_ = first;
  rangeEnd_ = last;
  rangeNext_ = first;
}

void DiscoveryPass::Start(int interval) {
  interval_ = interval;
  if (interval <= 0) {
    SetTimerEnabled(false);
    SetTimerInterval(0);
    return;
  }
  SetTimerEnabled(true);
  if (IsRepeatMode(mode_)) {
    SetTimerInterval(interval_);
    SendRequest();
  } else if (IsSweepMode(mode_)) {
    SetTimerInterval(SweepTickMs);
    rangeNext_ = rangeStart_;
  } else if (mode_ == DiscoveryMode::ScanList) {
    // One request now; the timer keeps its interval (0 on a new pass: it never fires).
    SendRequest();
  }
}

bool DiscoveryPass::SendRequest() {
  if (!open_) return false;
  const DiscoveryRequest request = MakeRequest(seqNo_);
  ++seqNo_;  // 16 bits: wraps from 65535 to 0
  transport_->Send(QByteArray(reinterpret_cast<const char*>(request.data()), static_cast<qsizetype>(request.size())));
  return true;
}

void DiscoveryPass::OnTimerTick() {
  try {
    if (IsSweepMode(mode_)) {
      SweepTick();
    } else if (IsRepeatMode(mode_) || mode_ == DiscoveryMode::ScanList) {
      SendRequest();
    }
  } catch (...) {
    emit errorOccurred(std::current_exception());
  }
}

// One probe per tick from RangeStart on; host number 0 is skipped and the end
// mark itself is never probed. A pass over the top of the address space ends
// the sweep too, instead of wrapping round to 0.0.0.1.
void DiscoveryPass::SweepTick() {
  transport_->SetAddress(Ipv4ToText(rangeNext_));
  const uint32_t probed = rangeNext_;
  ++rangeNext_;
  if ((rangeNext_ & HostOctetMask) == 0) ++rangeNext_;
  const bool wrapped = rangeNext_ <= probed;
  if (rangeNext_ > rangeEnd_ || wrapped) {
    SetTimerInterval(interval_);
    rangeNext_ = rangeStart_;
    return;
  }
  SetTimerInterval(SweepTickMs);
  SendRequest();
}

void DiscoveryPass::OnDatagram(const QByteArray& datagram, const QString& senderAddress, int senderPort) {
  try {
    const std::string address = senderAddress.toStdString();
    if (address == ignoreAddress_) return;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(datagram.constData()),
                                         static_cast<std::size_t>(datagram.size()));
    if (!IsReply(bytes)) return;
    AnnounceReply(ReplyText(bytes), address, senderPort);
  } catch (...) {
    emit errorOccurred(std::current_exception());
  }
}

void DiscoveryPass::AnnounceReply(const std::string& text, const std::string& address, int port) {
  // Nobody listens: not even worth parsing.
  if (!isSignalConnected(QMetaMethod::fromSignal(&DiscoveryPass::deviceFound))) return;
  qCDebug(lcPass).noquote() << " ParsePostDiscXML = " + Latin1(text);
  const std::optional<DeviceRecord> record = ParseReply(xml_, text, address, port);
  if (!record) return;
  qCDebug(lcPass).noquote() << "Sucessfully Parsed XML";
  emit deviceFound(*record);
}

void DiscoveryPass::SetTimerEnabled(bool enabled) {
  if (timerEnabled_ == enabled) return;
  timerEnabled_ = enabled;
  ApplyTimer();
}

// Like a window timer, setting the interval it already has does not restart it.
void DiscoveryPass::SetTimerInterval(int interval) {
  if (timerInterval_ == interval) return;
  timerInterval_ = interval;
  ApplyTimer();
}

void DiscoveryPass::ApplyTimer() {
  if (timerEnabled_ && timerInterval_ > 0) {
    timer_.start(timerInterval_);
  } else {
    timer_.stop();
  }
}

}  // namespace discover
