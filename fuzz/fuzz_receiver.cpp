// A receiver's byte stream, cut into chunks the input chooses, through line assembly,
// the decoder and the traffic core, with the clock moving and expiry ticking between
// chunks. What must hold beside "no crash":
// - line assembly: pending text stays within its bound; the lines are, in order, the
//   stream's non-empty CR-terminated pieces, each whole or, when longer than the bound,
//   at least its last MaxPending bytes;
// - a line the decoder rejects reaches no sensor and changes no table;
// - counts never negative, duplicates never above the count, every chain and count
//   equal to a recount of the held receptions, the Count caption equal to them.
//
// Input: the stream from the front; the settings and, per step, what happens next
// (a chunk of 1..600 bytes, the clock moved, an expiry tick, Clear All) from the back.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ModelConsistency.h"
#include "SilentTrafficView.h"
#include "toolkit/Clock.h"
#include "traffic/core/Decoder.h"
#include "traffic/core/LineAssembly.h"
#include "traffic/core/NodeTotalsCache.h"
#include "traffic/core/SensorKinds.h"
#include "traffic/core/TrafficCore.h"

using namespace traffic;

namespace {

constexpr std::size_t MaxChunk = 600;  // above LineAssembly::MaxPending, so one chunk can pass the bound
constexpr int MaxClockStepSec = 4000;  // past the 1800 s expiry age in one step
constexpr int MaxDuplicateTimeSec = 40;
constexpr toolkit::DateTime Start = 45000.0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "fuzz_receiver: %s\n", what.c_str());
  std::abort();
}

void Require(bool holds, const char* what) {
  if (!holds) Fail(what);
}

// Checks what the core shows while it works.
class CheckingView : public SilentTrafficView {
 public:
  explicit CheckingView(const TrafficModel& model) : model_(model) {}
  bool CaptionKnown = false;
  uint32_t Caption = 0;

  void SetCountCaption(uint32_t readCount) override {
    CaptionKnown = true;
    Caption = readCount;
  }
  void ShowSensor(const SensorShow& show) override {
    Require(show.Sensor < model_.SensorCount, "ShowSensor of no sensor");
    for (const PathStats* stats : {&show.RepeaterStats, &show.EntryStats})
      Require(stats->Count >= 0 && stats->Duplicates >= 0 && stats->Duplicates <= stats->Count,
              "path figures out of range");
    Require(show.Age >= -1, "negative age");
  }
  void ShowAge(uint16_t sensor, int32_t age, bool) override {
    Require(sensor < model_.SensorCount && age >= 0, "ShowAge out of range");
  }

 private:
  const TrafficModel& model_;
};

// Counts the readings the decoder hands on, then applies them.
class CountingSink : public ReadingSink {
 public:
  explicit CountingSink(ReadingSink& core) : core_(core) {}
  int Readings = 0;
  void ApplyReading(const Reading& reading) override {
    ++Readings;
    Require(reading.Letter == '\0' || IsRepeaterLetter(reading.Letter), "reading with a bad repeater letter");
    Require(reading.Kind < KindCount, "reading of an unknown kind");
    core_.ApplyReading(reading);
  }

 private:
  ReadingSink& core_;
};

// The stream's CR-terminated pieces, found without LineAssembly.
class PieceReference {
 public:
  // Appends a chunk; the non-empty pieces it completes, in order.
  std::vector<std::string> Append(std::string_view chunk) {
    std::vector<std::string> pieces;
    for (std::size_t cr; (cr = chunk.find('\r')) != std::string_view::npos; chunk.remove_prefix(cr + 1)) {
      open_.append(chunk.substr(0, cr));
      if (!open_.empty()) pieces.push_back(open_);
      open_.clear();
    }
    open_.append(chunk);
    return pieces;
  }

 private:
  std::string open_;
};

void CheckLine(const std::string& line, const std::string& piece) {
  Require(line.find('\r') == std::string::npos, "line holds a CR");
  Require(!line.empty(), "an empty line");
  Require(piece.size() >= line.size() && piece.compare(piece.size() - line.size(), line.size(), line) == 0,
          "line is not the end of its piece");
  Require(line.size() >= std::min(piece.size(), LineAssembly::MaxPending), "line lost more than the bound allows");
}

// One model and core for every input, emptied by Clear All: fresh ones cost megabytes of
// zeroing per run (the ring and the kept statistics).
struct Rig {
  std::unique_ptr<TrafficModel> Model = TrafficModel::Create();
  toolkit::ManualClock Clock{Start};
  CheckingView View{*Model};
  TrafficCore Core{*Model, View, Clock};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  TrafficModel& model = *rig.Model;
  TrafficCore& core = rig.Core;
  CheckingView& view = rig.View;
  rig.Clock.Set(Start);
  core.ClearAll();
  view.CaptionKnown = false;

  FuzzedDataProvider input(data, size);
  const ::DuplicateRule rule{.TimeSec = input.ConsumeIntegralInRange(0, MaxDuplicateTimeSec),
                             .CrcCheck = input.ConsumeBool()};
  core.DuplicateTimeSec = rule.TimeSec;
  core.DuplicateCRCCheck = rule.CrcCheck;
  core.Points2Average = input.ConsumeIntegralInRange(0, 20);
  const LineOrigin origin{.Entry = EntryOrdinal(input.ConsumeIntegralInRange(-1, 3)), .Name = "Local"};

  LineAssembly assembly;
  PieceReference reference;
  CountingSink sink(core);
  while (input.remaining_bytes() > 0) {
    const uint8_t step = input.ConsumeIntegral<uint8_t>();
    if (step >= 0xF8) {
      rig.Clock.AdvanceSeconds(input.ConsumeIntegralInRange(0, MaxClockStepSec));
      continue;
    }
    if (step >= 0xF0) {
      core.ExpiryTick();
      continue;
    }
    if (step == 0xEF) {
      core.ClearAll();
      view.CaptionKnown = false;  // the window empties its views; the caption stays
      continue;
    }
    const std::string chunk = input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, MaxChunk));
    const std::vector<std::string> lines = assembly.Append(chunk);
    const std::vector<std::string> pieces = reference.Append(chunk);
    Require(assembly.Pending().size() <= LineAssembly::MaxPending, "pending text above its bound");
    Require(lines.size() == pieces.size(), "lines differ from the stream's pieces");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      CheckLine(lines[i], pieces[i]);
      const uint32_t reads = model.ReadCount;
      const uint16_t sensors = model.SensorCount;
      const int before = sink.Readings;
      const bool decoded = DecodeLine(lines[i], origin, sink) == DecodeResult::Accepted;
      Require(sink.Readings == before + (decoded ? 1 : 0), "decoder's answer differs from what it handed on");
      if (!decoded)
        Require(model.ReadCount == reads && model.SensorCount == sensors, "a rejected line changed the tables");
    }
    if (view.CaptionKnown) Require(view.Caption == model.ReadCount, "Count caption differs from the held receptions");
  }
  if (const std::string fault = ModelFault(model, rule); !fault.empty()) Fail(fault);
  for (uint8_t e = 0; e < model.EntryCount; ++e) {
    const NodeTotals kept = core.EntryTotals(e);
    const NodeTotals walked = EntryTotalsByWalk(model, e, rig.Clock.Now());
    Require(kept == walked, "entry totals differ from the walk");
  }
  for (uint8_t r = 0; r < model.RepeaterCount; ++r) {
    const NodeTotals kept = core.RepeaterTotals(r);
    const NodeTotals walked = RepeaterTotalsByWalk(model, r, rig.Clock.Now());
    Require(kept == walked, "repeater totals differ from the walk");
  }
  return 0;
}
