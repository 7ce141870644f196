#include "traffic/headless/StopSignals.h"

#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace traffic {

namespace {

// The write end is used inside the handler: a plain int is all it may touch.
int signalPipe[2] = {-1, -1};
constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM};

void OnSignal(int signalNumber) {
  const auto byte = static_cast<unsigned char>(signalNumber);
  const int saved = errno;
  if (::write(signalPipe[1], &byte, 1) < 0) { /* a full pipe already holds a stop */
  }
  errno = saved;
}

void Install(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : StopSignalNumbers) ::sigaction(number, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
  ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe);
  notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::Drain);
  Install(OnSignal);
}

StopSignals::~StopSignals() {
  Install(SIG_DFL);
  delete notifier_;
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

void StopSignals::Drain() {
  unsigned char byte = 0;
  while (::read(signalPipe[0], &byte, 1) == 1) emit stopRequested(byte);
}

}  // namespace traffic
