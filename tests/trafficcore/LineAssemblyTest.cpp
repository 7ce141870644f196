/*
 * Tests for LineAssembly, which takes byte chunks from a link and hands back every line completed
 * by a carriage return, keeping the unfinished rest as Pending. A line feed is not a separator: it
 * stays at the start of the next line. Pending text is capped at MaxPending; past that the
 * assembly reports Overflowing and shrinks its buffer. The cases cover split delivery, chunks
 * holding several lines, empty lines, endless input without a carriage return, and clearing while
 * the returned lines are still being handled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "traffic/core/LineAssembly.h"

using namespace traffic;

namespace {
// A real reading line: repeater, packet, entry number and both names; 56 characters.
const std::string Line56 = "cc1078563412000000000000CFBB00,3,Lobby,Tank number seven";

// Keeps every line the assembly hands back, in order.
struct Collector {
  std::vector<std::string> lines;
  LineAssembly assembly;
  void Append(const std::string& bytes) {
    for (std::string& line : assembly.Append(bytes)) lines.push_back(std::move(line));
  }
};
}  // namespace

TEST(LineAssembly, LineSplitAtEveryPositionIsDeliveredWhole) {
  ASSERT_EQ(Line56.size(), 56u);
  const std::string wire = Line56 + "\r";
  // Cuts run from 0 to the full length, so an empty first or last chunk is also tried.
  for (std::size_t cut = 0; cut <= wire.size(); ++cut) {
    Collector c;
    c.Append(wire.substr(0, cut));
    c.Append(wire.substr(cut));
    ASSERT_EQ(c.lines, std::vector<std::string>{Line56}) << "split at " << cut;
    EXPECT_TRUE(c.assembly.Pending().empty());
  }
}

TEST(LineAssembly, ByteByByteDeliversEachLineOnceItsCrArrives) {
  Collector c;
  const std::string wire = Line56 + "\r" + Line56 + "\r";
  for (std::size_t i = 0; i < wire.size(); ++i) {
    c.Append(wire.substr(i, 1));
    // The first line arrives with byte 56, its carriage return; the second arrives only with the
    // last byte.
    const std::size_t expected = i < Line56.size() ? 0 : (i < wire.size() - 1 ? 1 : 2);
    ASSERT_EQ(c.lines.size(), expected) << "after byte " << i;
  }
}

TEST(LineAssembly, TwoLinesInOneChunkInOrderWithLineFeedKept) {
  Collector c;
  const std::string second = "1078563412000000000000CFBB00,5";
  c.Append(Line56 + "\r\n" + second + "\r\n");
  // The line feed after each carriage return stays pending and starts the next line, so the second
  // line begins with it and one line feed is left over.
  EXPECT_EQ(c.lines, (std::vector<std::string>{Line56, "\n" + second}));
  EXPECT_EQ(c.assembly.Pending(), "\n");
}

TEST(LineAssembly, EveryLineButAnEmptyOneIsDelivered) {
  struct Case {
    std::string text;
    bool delivered;
  };
  // Only the empty line is dropped; lines of 27 or 28 characters and a line starting with a line
  // feed are all handed back.
  const std::vector<Case> cases = {{"", false},
                                   {"ERR 17", true},
                                   {std::string(27, 'A'), true},
                                   {std::string(28, 'A'), true},
                                   {"\n" + std::string(27, 'A'), true}};
  for (const Case& k : cases) {
    Collector c;
    c.Append(k.text + "\r");
    EXPECT_EQ(c.lines.size(), k.delivered ? 1u : 0u) << "length " << k.text.size();
  }
}

TEST(LineAssembly, EndlessGarbageStaysBoundedAndTheNextLineStillArrives) {
  Collector c;
  const std::string megabyte(1 << 20, 'Z');
  // Exactly MaxPending bytes still count as a line; the megabyte after it sets Overflowing, trims
  // Pending to MaxPending and gives back buffer room down to MaxIdleCapacity.
  c.Append(std::string(LineAssembly::MaxPending, 'Z'));
  EXPECT_FALSE(c.assembly.Overflowing());  // the bound itself is still a line
  c.Append(megabyte);
  EXPECT_TRUE(c.assembly.Overflowing());  // the link says so
  EXPECT_LE(c.assembly.Pending().size(), LineAssembly::MaxPending);
  EXPECT_LE(c.assembly.Pending().capacity(), LineAssembly::MaxIdleCapacity);  // the room goes back too
  for (int i = 0; i < 100; ++i) c.Append(std::string(4096, '7'));
  EXPECT_LE(c.assembly.Pending().size(), LineAssembly::MaxPending);
  EXPECT_TRUE(c.lines.empty());

  // The carriage return ends the kept garbage tail, delivering it as a line and clearing
  // Overflowing.
  c.Append("\r" + Line56 + "\r");
  EXPECT_FALSE(c.assembly.Overflowing());
  ASSERT_EQ(c.lines.size(), 2u);  // the garbage tail, then the line itself
  EXPECT_EQ(c.lines[1], Line56);
}

TEST(LineAssembly, ClearingWhileHandlingTheLinesOfAChunkDropsItsTail) {
  std::vector<std::string> lines;
  LineAssembly assembly;
  // Append returns all lines of the chunk at once, so a Clear inside the loop still lets both
  // lines through but drops "partial".
  for (const std::string& line : assembly.Append(Line56 + "\r" + Line56 + "\r" + "partial")) {
    lines.push_back(line);
    assembly.Clear();
  }
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(assembly.Pending().empty());
}
