#include "traffic/LogPane.h"

#include "traffic/Latin1Text.h"
#include "traffic/LogCategories.h"

#include <QMenu>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>

#include "helpview/ContextHelp.h"
#include "toolkit/DateTime.h"

namespace traffic {

namespace {
constexpr const char* TimePattern = "hh:nn:ss";
constexpr const char* PrintJobName = "Traffic Log ";
constexpr int HelpContext = 19;
}  // namespace

LogPane::LogPane(const toolkit::Clock& clock, QWidget* parent)
    : QPlainTextEdit(parent), clock_(clock), menu_(new QMenu(this)) {
  setObjectName("logPane");
  setReadOnly(true);
  setUndoRedoEnabled(false);
  setLineWrapMode(QPlainTextEdit::NoWrap);
  helpview::SetHelpContext(this, HelpContext);
  flushTimer_.setSingleShot(true);
  flushTimer_.setInterval(FlushIntervalMs);
  connect(&flushTimer_, &QTimer::timeout, this, &LogPane::Flush);
  foldTimer_.setSingleShot(true);
  foldTimer_.setInterval(FoldUpdateMs);
  connect(&foldTimer_, &QTimer::timeout, this, &LogPane::Flush);

  menu_->setObjectName("logMenu");
  QAction* print = menu_->addAction(QStringLiteral("Print"));
  print->setObjectName("printLogAction");
  QAction* clear = menu_->addAction(QStringLiteral("Clear"));
  clear->setObjectName("clearLogAction");
  QAction* selectAll = menu_->addAction(QStringLiteral("Select All"));
  selectAll->setObjectName("selectAllLogAction");
  QAction* copyText = menu_->addAction(QStringLiteral("Copy"));
  copyText->setObjectName("copyLogAction");
  connect(print, &QAction::triggered, this, &LogPane::printRequested);
  connect(clear, &QAction::triggered, this, &LogPane::ClearLines);
  connect(selectAll, &QAction::triggered, this, &LogPane::SelectAllLines);
  connect(copyText, &QAction::triggered, this, &QPlainTextEdit::copy);
  setContextMenuPolicy(Qt::CustomContextMenu);
  connect(this, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { menu_->popup(viewport()->mapToGlobal(at)); });
}

std::string LogPane::TimeText() const { return toolkit::FormatDateTime(TimePattern, clock_.Now()); }

QString LogPane::LineText(const std::string& message, uint64_t count) const {
  if (message.empty()) return {};
  return Latin1(TimeText() + " " + FoldedText(message, count));
}

void LogPane::AddMessage(const std::string& message) {
  if (!message.empty()) qCDebug(lcWindow).noquote() << "log pane:" << Latin1(message);
  const uint64_t count = folder_.Add(message);
  if (count > 1) {
    foldCount_ = count;
    // A line still waiting gets its count as it goes in; a shown one within FoldUpdateMs.
    if (pending_.isEmpty()) {
      topLineStale_ = true;
      if (!foldTimer_.isActive()) foldTimer_.start();
    }
    return;
  }
  if (topLineStale_) RewriteTopLine();  // its final count, before anything goes above it
  CountWaitingLine();
  foldMessage_ = message;
  foldCount_ = 1;
  pending_.append(LineText(message, 1));
  if (pending_.size() > MaxLines) pending_.removeFirst();
  if (!flushTimer_.isActive()) flushTimer_.start();
}

// The newest waiting line is the repeated message's: it goes in with its count.
void LogPane::CountWaitingLine() {
  if (foldCount_ > 1 && !pending_.isEmpty()) pending_.last() = LineText(foldMessage_, foldCount_);
}

// The repeated message is the top line: its count is rewritten in place.
void LogPane::RewriteTopLine() {
  topLineStale_ = false;
  foldTimer_.stop();
  if (lineCount_ == 0) return;
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::Start);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(LineText(foldMessage_, foldCount_));
}

void LogPane::DropOldestLines() {
  if (lineCount_ <= MaxLines) return;
  // From the end of the last line kept to the end of the text.
  QTextCursor cursor(document()->findBlockByNumber(MaxLines - 1));
  cursor.movePosition(QTextCursor::EndOfBlock);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  lineCount_ = MaxLines;
}

// The count of a repeated message goes in before newer lines go on top of it; lines
// are shown newest first, a batch with one insertion at the top.
void LogPane::Flush() {
  flushTimer_.stop();
  if (topLineStale_) RewriteTopLine();
  if (pending_.isEmpty()) return;
  CountWaitingLine();
  QStringList newestFirst;
  newestFirst.reserve(pending_.size());
  for (auto it = pending_.crbegin(); it != pending_.crend(); ++it) newestFirst.append(*it);
  QString text = newestFirst.join(QLatin1Char('\n'));
  if (lineCount_ > 0) text += QLatin1Char('\n');
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(text);
  lineCount_ += static_cast<int>(pending_.size());
  pending_.clear();
  DropOldestLines();
}

QStringList LogPane::Lines() {
  Flush();
  if (lineCount_ == 0) return {};
  return toPlainText().split(QLatin1Char('\n'));
}

void LogPane::ClearLines() {
  pending_.clear();
  clear();
  lineCount_ = 0;
  folder_.Clear();
  foldCount_ = 0;
  topLineStale_ = false;
  foldTimer_.stop();
}

void LogPane::SelectAllLines() {
  Flush();
  selectAll();
}

void LogPane::Print(QPrinter& printer) {
  Flush();
  printer.setDocName(QLatin1String(PrintJobName) + Latin1(TimeText()));
  print(&printer);
}

}  // namespace traffic
