#include "traffic/LogPane.h"

#include "traffic/Latin1Text.h"

#include <QMenu>
#include <QPrinter>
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

void LogPane::AddMessage(const std::string& message) {
  pending_.append(message.empty() ? QString() : Latin1(TimeText() + " " + message));
  if (!flushTimer_.isActive()) flushTimer_.start();
}

// Lines are shown newest first; a batch goes in with one insertion at the top.
void LogPane::Flush() {
  flushTimer_.stop();
  if (pending_.isEmpty()) return;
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
