#pragma once
// The modal questions and windows of the main window. The program shows its dialogs;
// tests put their own answers in their place.
#include <optional>
#include <string>

#include "traffic/SerialDialog.h"
#include "traffic/TcpDialog.h"

class QDialog;

namespace traffic {

class WindowDialogs {
 public:
  virtual ~WindowDialogs() = default;
  // The endpoint typed in the TCP/IP dialog; nullopt when cancelled.
  virtual std::optional<TcpChoice> AskTcpEndpoint() = 0;
  // The port chosen in the Serial dialog; nullopt when cancelled.
  virtual std::optional<SerialChoice> AskSerialPort() = 0;
  // A capture file to replay, or to record into; nullopt when cancelled.
  virtual std::optional<std::string> AskCaptureToOpen() = 0;
  virtual std::optional<std::string> AskCaptureToRecord() = 0;
  // Where the commissioning report goes (its .html and .pdf); nullopt when cancelled.
  virtual std::optional<std::string> AskReportFile() = 0;
  // Whether the open links may be closed for a replay.
  virtual bool ConfirmClosingLinks() = 0;
  // Shows a window (history, export, about, print) until it is closed.
  virtual void ShowModal(QDialog& dialog) = 0;
};

}  // namespace traffic
