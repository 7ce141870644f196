#pragma once

class QDialog;
class QDialogButtonBox;
class QPushButton;

namespace traffic {

// Pieces the program's small fixed-size dialogs share.

// Title, a frame with only a close button and no resizing, and the help topic.
void SetUpFixedDialog(QDialog* dialog, const char* title, int helpContext);

// "&OK" (default, accepts) and "&Cancel" (rejects) in a button row owned by dialog.
QDialogButtonBox* AddOkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

}  // namespace traffic
