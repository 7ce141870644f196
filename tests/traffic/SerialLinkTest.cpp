/*
 * Tests SerialLink against a pseudo-terminal pair from PtyPair, skipping every test when the pair
 * cannot start. The fixture makes a link on port 3 at the pair's link end and records each of its
 * signals into a vector. Tests write bytes into the receiver end as a device would. They then
 * check that lines are assembled across writes and split at CR, that states run Open then Closed,
 * that a vanished device is reported through lost, and what text Open throws for a missing or
 * forbidden device. A last test deletes the link from inside its own Closed signal.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "PtyPair.h"
#include "traffic/links/SerialLink.h"
#include "toolkit/Error.h"

using namespace traffic;

namespace {
// Each wait gives up after 5 s and returns false, so an ASSERT_TRUE on it fails the test instead
// of hanging it.
constexpr int WaitMs = 5000;
const std::string Line = "dd1078563412000000000000CFBB00,2,Yard,Pump";

// qWaitFor runs the event loop while it polls, and that is what delivers the link's queued reads
// and signals to the recording lambdas.
bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, WaitMs); }

// Writes to a device path like a receiver does.
void WriteTo(const std::string& path, const std::string& bytes) {
  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal when
  // it opens.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY);
  // A fatal assertion here only returns from WriteTo, so the calling test goes on and fails later
  // on its own waits.
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

class SerialLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP in SetUp skips the test body, so no test runs with a null link.
    if (!pty.Start()) GTEST_SKIP() << NoSocat;
    // Make connects every signal before Open is called, so the vectors hold everything from the
    // first signal on.
    link = Make(pty.LinkEnd());
  }

  // Serial port 3 on device, with everything it announces recorded.
  std::unique_ptr<SerialLink> Make(const std::string& device) {
    // The port number given here is what Description and StatusName show as "Serial: 3".
    auto made = std::make_unique<SerialLink>(3, device);
    QObject::connect(made.get(), &ReceiverLink::lineReceived,
                     [this](const std::string& line) { lines.push_back(line); });
    QObject::connect(made.get(), &ReceiverLink::stateChanged, [this](LinkState state) { states.push_back(state); });
    QObject::connect(made.get(), &ReceiverLink::message, [this](const std::string& text) { messages.push_back(text); });
    QObject::connect(made.get(), &ReceiverLink::failed,
                     [this](const std::string& reason) { failures.push_back(reason); });
    // The lost signal's second argument is ignored here; only the reason is kept.
    QObject::connect(made.get(), &ReceiverLink::lost,
                     [this](const std::string& reason, bool) { losses.push_back(reason); });
    return made;
  }

  PtyPair pty;
  std::unique_ptr<SerialLink> link;
  std::vector<std::string> lines;
  std::vector<LinkState> states;
  std::vector<std::string> messages;
  std::vector<std::string> failures;
  std::vector<std::string> losses;
};
}  // namespace

TEST_F(SerialLinkTest, OpensAPseudoTerminalReadsLinesAndCloses) {
  // Before the first Open the description shows NA, and afterwards it shows the port.
  EXPECT_EQ(link->Description(), "Serial: NA");
  link->Open();
  EXPECT_EQ(link->DeviceName(), pty.LinkEnd());
  EXPECT_EQ(link->Description(), "Serial: 3");
  EXPECT_EQ(states, std::vector<LinkState>{LinkState::Open});
  // gtest only evaluates the streamed text when the check fails, and a failure means messages is
  // not empty, so front() has an element.
  EXPECT_TRUE(messages.empty()) << messages.front();  // refused DTR/RTS is no error

  // The first 35 characters arrive alone, and the second write completes that line and then
  // carries a whole second one, so the link must keep the partial text between reads and cut only
  // at CR.
  WriteTo(pty.ReceiverEnd(), Line.substr(0, 35));
  WriteTo(pty.ReceiverEnd(), Line.substr(35) + "\r" + Line + "\r");
  ASSERT_TRUE(WaitFor([&] { return lines.size() == 2; }));
  EXPECT_EQ(lines, (std::vector<std::string>{Line, Line}));

  link->Close();
  // Close raises Closed before it returns, because states is checked here without waiting.
  EXPECT_EQ(states, (std::vector<LinkState>{LinkState::Open, LinkState::Closed}));
  EXPECT_FALSE(link->IsOpen());
  // Unlike before the first Open, the description keeps the port number after Close.
  EXPECT_EQ(link->Description(), "Serial: 3");

  link->Open();  // opens again as it was made
  EXPECT_TRUE(link->IsOpen());
  link->Close();
}

TEST_F(SerialLinkTest, UnpluggedDeviceLosesTheLinkWithThePortsReason) {
  // StatusName already names the port and the device path before Open.
  EXPECT_EQ(link->StatusName(), "Serial: 3 (" + pty.LinkEnd() + ")");
  link->Open();
  pty.Stop();  // the far end vanishes like an unplugged adapter
  // The second state is the one raised when the far end disappears; the first is Open.
  ASSERT_TRUE(WaitFor([&] { return states.size() == 2; }));
  EXPECT_EQ(states.back(), LinkState::Closed);
  ASSERT_EQ(losses.size(), 1u);
  // The reason must contain "(closed or unplugged)".
  EXPECT_NE(losses[0].find("(closed or unplugged)"), std::string::npos) << losses[0];
  EXPECT_TRUE(messages.empty());
  EXPECT_FALSE(link->IsOpen());
}

TEST_F(SerialLinkTest, MissingDeviceRaisesWhatToDoAndStaysClosed) {
  // Replacing the fixture's link destroys the one made in SetUp; the new link records into the
  // same vectors.
  link = Make("/dev/no-such-receiver");
  try {
    link->Open();
    // Open must throw synchronously; reaching this line means it returned normally.
    FAIL() << "no exception";
  } catch (const toolkit::Error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("/dev/no-such-receiver"), std::string::npos) << text;
    EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
  }
  // Besides the exception, failed is emitted exactly once.
  EXPECT_EQ(failures.size(), 1u);  // the port's own reason, for the log pane
  // No state signal is raised, because the link never opened.
  EXPECT_TRUE(states.empty());
  EXPECT_FALSE(link->IsOpen());
  EXPECT_EQ(link->Description(), "Serial: NA");
}

TEST_F(SerialLinkTest, DeviceWithoutPermissionNamesTheGroup) {
  // Root ignores file permission bits, so chmod 0 would not make Open fail.
  if (geteuid() == 0) GTEST_SKIP() << "running as root: every device is accessible";
  // Mode 0 takes away read and write access from every non-root user.
  ASSERT_EQ(chmod(pty.LinkEnd().c_str(), 0), 0);
  try {
    link->Open();
    FAIL() << "no exception";
  } catch (const toolkit::Error& e) {
    const std::string text = e.what();
    EXPECT_NE(text.find(pty.LinkEnd()), std::string::npos) << text;
    EXPECT_NE(text.find("must be a member of the group"), std::string::npos) << text;
  }
}

// A hung-up device closes the link from inside the port's own error signal; whoever
// hears it may end the link right there, with deleteLater.
TEST(SerialLinkLifetime, EndedByItsCloseSignalWhenTheDeviceHangsUp) {
  PtyPair pty;
  if (!pty.Start()) GTEST_SKIP() << NoSocat;
  // The link is allocated with new and no owner, because deleteLater ends it; the test never
  // deletes it itself.
  auto* link = new SerialLink(1, pty.LinkEnd());
  bool deleted = false;
  QObject::connect(link, &QObject::destroyed, [&] { deleted = true; });
  // The handler deletes the link from inside the Closed signal that the hang-up causes.
  QObject::connect(link, &ReceiverLink::stateChanged, [&](LinkState state) {
    if (state == LinkState::Closed) link->deleteLater();
  });
  link->Open();
  pty.Stop();
  EXPECT_TRUE(WaitFor([&] { return deleted; }));
  // Running events a little longer lets anything still queued for the deleted link run while the
  // test is alive.
  QTest::qWait(20);
}
