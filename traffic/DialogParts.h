#pragma once
// Pieces the program's small fixed-size dialogs share.
class QDialog;
class QDialogButtonBox;

namespace traffic {

// Title, a frame with only a close button and no resizing, and the help topic.
void SetUpFixedDialog(QDialog* dialog, const char* title, int helpContext);

// "&OK" (default, accepts; named "okButton") and "&Cancel" (rejects; "cancelButton")
// in a button row owned by dialog.
QDialogButtonBox* AddOkCancelRow(QDialog* dialog);

}  // namespace traffic
