#include "discover/DiscoveryPass.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>

#include "discover/Latin1.h"
#include "discover/LogCategories.h"
#include "discover/MulticastTransport.h"
#include "discover/SystemInterfaces.h"
#include "discover/UdpTransport.h"
#include "discover/core/Subnets.h"

namespace discover {

namespace {

// Replies from this address are never listed (a fixed address of the maker's own test setup).
constexpr char DefaultIgnoreAddress[] = "192.168.1.51";

DatagramTransport* MakeTransport(DiscoveryMode mode, QObject* parent) {
  if (mode == DiscoveryMode::Multicast) return new MulticastTransport(parent);
  return new UdpTransport(parent);
}

const InterfaceSource& TheSystemsInterfaces() {
  static const SystemInterfaces system;
  return system;
}

// A request (the pass's own, looped back, or another finder's) is not a reply gone wrong.
bool IsRequest(std::span<const uint8_t> datagram) { return datagram.size() >= ReplyHeaderSize && datagram[3] == 0; }

QByteArray RequestBytes(uint16_t seqNo) {
  const DiscoveryRequest request = MakeRequest(seqNo);
  return QByteArray(reinterpret_cast<const char*>(request.data()), static_cast<qsizetype>(request.size()));
}

}  // namespace

DiscoveryPass::DiscoveryPass(DiscoveryMode mode, QObject* parent)
    : QObject(parent),
      ignoreAddress_(DefaultIgnoreAddress),
      transport_(MakeTransport(mode, this)),
      interfaces_(&TheSystemsInterfaces()),
      mode_(mode),
      subnetLimit_(DefaultSubnetLimit) {
  qRegisterMetaType<DeviceRecord>();
  udp_ = qobject_cast<UdpTransport*>(transport_);
  // Request spacing and sweep pause as set: a coarse timer drifts by 5 %.
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, &DiscoveryPass::OnTimerTick);
  connect(transport_, &DatagramTransport::datagramReceived, this, &DiscoveryPass::OnDatagram);
}

DiscoveryPass::~DiscoveryPass() { timer_.stop(); }

void DiscoveryPass::SetRange(uint32_t first, uint32_t last) {
  rangeStart_ = first;
  rangeEnd_ = last;
  if (mode_ == DiscoveryMode::ScanRange) sweep_ = AddressSweep({{.Start = first, .EndMark = last}});
}

void DiscoveryPass::SetScanList(std::vector<SweepRange> ranges) {
  scanList_ = std::move(ranges);
  if (mode_ == DiscoveryMode::ScanList) sweep_ = AddressSweep(scanList_);
}

void DiscoveryPass::SetSubnetLimit(uint32_t limit) { subnetLimit_ = limit; }

void DiscoveryPass::SetInterfaces(const InterfaceSource* interfaces) {
  interfaces_ = interfaces ? interfaces : &TheSystemsInterfaces();
}

void DiscoveryPass::Configure(const DiscoverySetup& setup) {
  if (mode_ == DiscoveryMode::ScanRange) SetRange(setup.Range.Start, setup.Range.End);
  SetScanList(setup.ScanList);
  SetSubnetLimit(setup.SubnetLimit);
  Replan();  // so that what is to be swept is known before the start
}

void DiscoveryPass::Open(uint16_t port, const std::string& receiveAddress) {
  transport_->SetPort(port);
  transport_->SetReceiveAddress(receiveAddress);
  transport_->Open();
  open_ = true;
}

void DiscoveryPass::Close() {
  transport_->Close();
  open_ = false;
}

void DiscoveryPass::Start(int interval) {
  interval_ = interval;
  if (interval <= 0) {
    SetTimerEnabled(false);
    SetTimerInterval(0);
    return;
  }
  SetTimerEnabled(true);
  if (Sweeps()) {
    SetTimerInterval(SweepTickMs);
    Replan();
    sweep_.Restart();
    sweeping_ = true;
    return;
  }
  SetTimerInterval(interval_);
  TrySendRequest();
}

void DiscoveryPass::Restart() {
  if (!Sweeps()) {
    TrySendRequest();
    return;
  }
  replanDue_ = true;
  sweep_.Restart();
  sweeping_ = true;
  waitingTicks_ = 0;
  // Within a round the next tick makes the first probe; in the pause it comes at once.
  SetTimerInterval(SweepTickMs);
}

bool DiscoveryPass::SendRequest() {
  if (!open_) return false;
  const QByteArray request = RequestBytes(seqNo_);
  ++seqNo_;  // 16 bits: wraps from 65535 to 0
  // Every destination is tried; the first refusal is raised once all have been.
  std::exception_ptr failure;
  bool sent = false;
  try {
    transport_->Send(request);
    sent = true;
  } catch (...) {
    failure = std::current_exception();
  }
  // 255.255.255.255 leaves only through the default route's interface: the subnets of
  // the other interfaces get the same request at their own broadcast addresses.
  if (udp_ && udp_->Broadcast()) {
    broadcasts_ = DirectedBroadcasts(interfaces_->UpInterfaces());
    for (const uint32_t address : broadcasts_) {
      try {
        udp_->SendDirectedBroadcast(request, Ipv4ToText(address));
        sent = true;
      } catch (...) {
        if (!failure) failure = std::current_exception();
      }
    }
  }
  if (sent) ++requestsSent_;
  if (failure) {
    ++requestsFailed_;
    std::rethrow_exception(failure);
  }
  return true;
}

void DiscoveryPass::TrySendRequest() {
  try {
    SendRequest();
  } catch (...) {
    emit requestFailed(std::current_exception());
  }
}

void DiscoveryPass::OnTimerTick() {
  try {
    if (Sweeps()) {
      SweepTick();
    } else {
      TrySendRequest();
    }
  } catch (...) {
    emit errorOccurred(std::current_exception());
  }
}

// One probe per tick, range after range; host number 0 is skipped and an end mark is
// never probed. The tick after the last probe ends the round: the timer waits the
// interval, and the round after it starts again from the first address.
void DiscoveryPass::SweepTick() {
  if (replanDue_) Replan();
  if (open_ && !transport_->ReadyToSend() && waitingTicks_ < MaxWaitingTicks) {
    ++waitingTicks_;  // the same address on the next tick
    return;
  }
  waitingTicks_ = 0;
  const std::optional<uint32_t> next = sweep_.Next();
  if (!next) {
    if (sweeping_ && roundClock_.isValid())
      qCDebug(lcPass).noquote() << "Sweep of" << sweep_.Total() << "addresses took" << roundClock_.elapsed() << "ms";
    SetTimerInterval(interval_);
    sweeping_ = false;
    replanDue_ = true;
    return;
  }
  if (sweep_.Probed() == 1) roundClock_.start();
  sweeping_ = true;
  SetTimerInterval(SweepTickMs);
  transport_->SetAddress(Ipv4ToText(*next));
  TrySendRequest();
}

// Scan Subnet asks for the interfaces at the start of every round; the other sweeps keep
// what they were given.
void DiscoveryPass::Replan() {
  replanDue_ = false;
  if (mode_ != DiscoveryMode::ScanSubnet) return;
  SubnetSweep plan = PlanSubnetSweep(interfaces_->UpInterfaces(), subnetLimit_);
  if (plan.Ranges == sweep_.Ranges() && plan.Capped == capped_) return;
  sweep_ = AddressSweep(std::move(plan.Ranges));
  capped_ = std::move(plan.Capped);
  emit planChanged();
}

DiscoveryActivity DiscoveryPass::Activity() const {
  const bool sweep = Sweeps();
  return {.Mode = mode_,
          .Port = static_cast<uint16_t>(transport_->Port()),
          .IntervalMs = interval_,
          .Sweep = sweep,
          .Ranges = sweep ? sweep_.Ranges() : std::vector<SweepRange>{},
          .Sweeping = sweep && sweeping_,
          .Probed = sweep_.Probed(),
          .Total = sweep_.Total(),
          .Current = sweep_.Current(),
          .Broadcasts = broadcasts_};
}

int DiscoveryPass::RequestPeriodMs() const {
  if (interval_ <= 0) return 0;
  if (!Sweeps()) return interval_;
  // One tick per probe, one that ends the round, then the pause.
  const uint64_t round = (sweep_.Total() + 1) * SweepTickMs + static_cast<uint64_t>(interval_);
  constexpr uint64_t Longest = std::numeric_limits<int>::max();
  return static_cast<int>(std::min(round, Longest));
}

void DiscoveryPass::OnDatagram(const QByteArray& datagram, const QString& senderAddress, int senderPort) {
  try {
    const std::string address = senderAddress.toStdString();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(datagram.constData()),
                                         static_cast<std::size_t>(datagram.size()));
    if (address == ignoreAddress_) {
      ++ignored_.FromIgnoredAddress;
      emit replyIgnored();
      return;
    }
    if (!IsReply(bytes)) {
      if (IsRequest(bytes)) return;
      ++ignored_.BadHeader;
      emit replyIgnored();
      return;
    }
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
  if (!record) {
    ++ignored_.Unreadable;
    emit replyIgnored();
    return;
  }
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
