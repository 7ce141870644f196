#include "discover/AboutDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "discover/ProgramIdentity.h"
#include "helpview/ContextHelp.h"
#include "helpview/HelpLink.h"
#include "toolkit/Version.h"

namespace discover {

namespace {
constexpr int IconSize = 48;
constexpr int TitlePixels = 24;
constexpr char HelpContext[] = "about";
const char* const MakerName = "SensorNet Tools";

// The label is a child of parent, so the parent deletes it; the object name lets findChild locate
// it.
QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("About Discover");
  // Tags the dialog with the help context "about".
  helpview::SetHelpContext(this, HelpContext);

  auto* programIcon = new QLabel(this);
  programIcon->setObjectName("programIcon");
  programIcon->setPixmap(ProgramIcon().pixmap(IconSize, IconSize));

  auto* programName = NamedLabel("Discover", "programName", this);
  QFont title = programName->font();
  // Only the pixel size changes; the family and weight stay those of the label's own font.
  title.setPixelSize(TitlePixels);
  programName->setFont(title);
  // SNT_VERSION must be a string literal: it joins the literal before it at compile time.
  auto* version = NamedLabel(QStringLiteral("version " SNT_VERSION), "version", this);
  // Lets the user select and copy the version text.
  version->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* purpose = NamedLabel("Finds the devices of a wireless sensor network\non the local network.", "purpose", this);
  auto* copyright = NamedLabel(QString("Copyright 2026 %1").arg(MakerName), "copyright", this);
  auto* helpLink =
      helpview::NewHelpLink("<a href=\"help\">Discover Help</a> (F1 in any window)", this, &AboutDialog::helpRequested);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("okButton");
  // Enter presses OK while no other button has focus.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* texts = new QVBoxLayout;
  // The order in this list is the order the labels appear, top to bottom.
  for (QLabel* label : {programName, version, purpose, copyright, helpLink}) texts->addWidget(label);
  auto* top = new QHBoxLayout;
  // AlignTop keeps the icon at the top when the text column is taller than the icon.
  top->addWidget(programIcon, 0, Qt::AlignTop);
  top->addLayout(texts);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // SetFixedSize gives the dialog its layout's size hint and stops the user from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

}  // namespace discover
