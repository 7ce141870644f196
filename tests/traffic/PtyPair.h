#pragma once
// A connected pair of pseudo terminals made by socat: what is written to one end is
// read from the other. Start() is false when socat is missing.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <string>
#include <vector>

class PtyPair {
 public:
  static constexpr int WaitMs = 5000;

  bool Start() {
    if (QStandardPaths::findExecutable("socat").isEmpty()) return false;
    socat_.start("socat", {"-d", "-d", "pty,raw,echo=0", "pty,raw,echo=0"});
    QByteArray log;
    // Whether the loop started shows in the names found below: both ends are needed.
    [[maybe_unused]] const bool looping = QTest::qWaitFor(
        [&] {
          log += socat_.readAllStandardError();
          return log.contains("starting data transfer loop");
        },
        WaitMs);
    auto it = QRegularExpression("PTY is (\\S+)").globalMatch(QString::fromLocal8Bit(log));
    while (it.hasNext()) paths_.push_back(it.next().captured(1).toStdString());
    return paths_.size() == 2;
  }
  void Stop() {
    if (socat_.state() == QProcess::NotRunning) return;
    socat_.terminate();
    socat_.waitForFinished(WaitMs);
  }
  ~PtyPair() { Stop(); }

  const std::string& LinkEnd() const { return paths_[0]; }
  const std::string& ReceiverEnd() const { return paths_[1]; }

 private:
  QProcess socat_;
  std::vector<std::string> paths_;
};

inline const char* const NoSocat = "socat is not installed (apt-get install socat): serial tests skipped";
