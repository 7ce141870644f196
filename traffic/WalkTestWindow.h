#pragma once
// "Walk Test": an installer carries the chosen sensors around the site. Every reception
// of one of them rings, flashes its row with the path it came by, and counts in a large
// per-minute figure of that path; the walk goes into a comma-separated file for the
// commissioning report. The walk's logic and its file are the core's; this window shows
// them.
#include <QDialog>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/Clock.h"
#include "traffic/core/TrafficModel.h"
#include "traffic/core/WalkTest.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace traffic {

class WalkFile;

// The short sound of a reception. The program's rings the desktop's bell, which is
// silent where there is no sound device; tests count the rings.
class WalkChime {
 public:
  virtual ~WalkChime() = default;
  virtual void Ring();
};

class WalkTestWindow : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* HelpContext = "walk-test";
  static constexpr int CountIntervalMs = 1000;  // the per-minute figures fall as time goes
  static constexpr int FlashMs = 600;

  WalkTestWindow(const TrafficModel& model, const toolkit::Clock& clock, QWidget* parent = nullptr);
  ~WalkTestWindow() override;

  // The sensors to walk, as the main window's selection gives them; ignored while walking.
  void Propose(const std::vector<int64_t>& serials);
  // Another chime in place of the bell (nullptr: the bell again).
  void SetChime(WalkChime* chime);
  [[nodiscard]] bool Walking() const { return walking_; }
  // Whether the window, or Traffic, may close: true when every reception of the walk is
  // in its file, or the user chose to save or to discard the ones that are not.
  [[nodiscard]] bool MayClose();

  // Reception `read` of the model's ring was stored.
  void OnReception(int32_t read);
  void Start();
  void Stop();
  // Brings the per-minute figures to the clock's now.
  void ShowCounts();

 protected:
  void hideEvent(QHideEvent* event) override;
  // Closing by Esc or by the title bar: the receptions not written are asked about first.
  void reject() override;

  enum class UnsavedChoice { Save, Discard, Cancel };
  // The file chosen in a save dialog; nullopt when cancelled.
  [[nodiscard]] virtual std::optional<std::string> AskFile(const QString& title);
  // What becomes of the receptions that could not be written.
  [[nodiscard]] virtual UnsavedChoice AskUnsaved();

 private:
  void BuildControls();
  void BuildFigures();
  void BuildSensorRows();
  void Browse();
  void SaveAs();
  void FillSensorRows(const std::vector<int64_t>& serials);
  QTreeWidgetItem* RowOf(int64_t serial) const;
  void ShowReception(const WalkReception& reception, int32_t count);
  QLabel* FigureOf(const WalkPathCount& path);
  void EndFlash();
  void ShowStatus();
  void EnableControls();

  const TrafficModel& model_;
  const toolkit::Clock& clock_;
  WalkChime bell_;
  WalkChime* chime_ = &bell_;
  bool walking_ = false;
  WalkTest walk_;
  std::unique_ptr<WalkFile> file_;

  QLineEdit* serials_ = nullptr;
  QLineEdit* fileName_ = nullptr;
  QPushButton* browse_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* saveAs_ = nullptr;
  QGridLayout* figures_ = nullptr;
  std::vector<std::pair<WalkPath, QLabel*>> figureLabels_;
  QTreeWidget* sensorRows_ = nullptr;
  QLabel* status_ = nullptr;
  QTimer* countTimer_ = nullptr;
  QTimer* flashTimer_ = nullptr;
};

}  // namespace traffic
