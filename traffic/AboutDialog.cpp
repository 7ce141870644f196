#include "traffic/AboutDialog.h"

#include "helpview/HelpLink.h"
#include "toolkit/Version.h"
#include "traffic/DialogParts.h"
#include "traffic/ProgramIdentity.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace traffic {

namespace {
// The same pixel size sets the icon label's fixed size and the pixmap size requested.
constexpr int IconSize = 33;
constexpr int UrlWidth = 242;
constexpr int TitlePixels = 24;
const char* const MakerName = "SensorNet Tools";
const char* const WebAddress = "www.sensornet.example";

QLabel* NamedLabel(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}
}  // namespace

QString VersionText() {
  const QString version = QStringLiteral(SNT_VERSION);
  // Worked: a version "1.4.0" gives "version 1.4"; a version without dots is kept whole.
  return QStringLiteral("version ") + version.section(QLatin1Char('.'), 0, 1);
}

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "About", HelpContext);

  auto* programIcon = new QLabel(this);
  programIcon->setObjectName("programIcon");
  programIcon->setFixedSize(IconSize, IconSize);
  programIcon->setScaledContents(true);
  // setScaledContents stretches whatever pixmap size the icon returns to fill the fixed label.
  programIcon->setPixmap(ProgramIcon().pixmap(IconSize, IconSize));

  auto* titlePanel = new QFrame(this);
  titlePanel->setObjectName("titlePanel");
  titlePanel->setFrameShape(QFrame::Panel);
  // A QFrame paints its palette's Window colour only with autoFillBackground set, so the silver
  // colour needs this.
  titlePanel->setAutoFillBackground(true);
  QPalette silver = titlePanel->palette();
  silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  titlePanel->setPalette(silver);
  auto* programName = NamedLabel("Traffic", "programName", titlePanel);
  QFont title = programName->font();
  title.setPixelSize(TitlePixels);
  programName->setFont(title);
  programName->setStyleSheet("color: navy");
  auto* version = NamedLabel(VersionText(), "version", titlePanel);
  // The tooltip shows the full version string, while the label shows only its first two parts.
  version->setToolTip(QStringLiteral("Traffic " SNT_VERSION));  // the build's whole number
  auto* copyright = NamedLabel(QString("Copyright 2026 %1").arg(MakerName), "copyright", titlePanel);
  auto* texts = new QVBoxLayout;
  texts->addWidget(programName);
  texts->addWidget(version);
  texts->addWidget(copyright);
  auto* top = new QHBoxLayout(titlePanel);
  top->addWidget(programIcon, 0, Qt::AlignTop);
  top->addLayout(texts);

  auto* addressPanel = new QFrame(this);
  addressPanel->setObjectName("addressPanel");
  addressPanel->setFrameShape(QFrame::Panel);
  webAddress_ = BoldLabel(WebAddress, addressPanel);
  webAddress_->setObjectName("webAddress");
  webAddress_->setFixedWidth(UrlWidth);
  webAddress_->setStyleSheet("color: blue");
  webAddress_->setCursor(Qt::PointingHandCursor);
  // QLabel has no click signal, so the dialog filters the label's events to turn a mouse release
  // into a link.
  webAddress_->installEventFilter(this);
  auto* address = new QVBoxLayout(addressPanel);
  address->addWidget(BoldLabel(MakerName, addressPanel));
  address->addWidget(BoldLabel("1 Example Road", addressPanel));
  address->addWidget(BoldLabel("Example Town", addressPanel));
  address->addWidget(webAddress_, 0, Qt::AlignHCenter);

  auto* helpLink = helpview::NewHelpLink("<a href=\"help\">Traffic Help</a>", this, &AboutDialog::helpRequested);

  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titlePanel);
  layout->addWidget(addressPanel);
  layout->addWidget(helpLink, 0, Qt::AlignHCenter);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // The fixed-size constraint sets the dialog to its layout's size hint, so the user cannot resize
  // it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
  // The event is consumed here, so the label does not handle the release further.
  if (watched == webAddress_ && event->type() == QEvent::MouseButtonRelease) {
    OpenWebAddress();
    return true;
  }
  // Every other event, and any event for other objects, goes to the base filter.
  return QDialog::eventFilter(watched, event);
}

bool AboutDialog::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

void AboutDialog::OpenWebAddress() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // fromUserInput turns a bare host such as the label text into an http URL.
  const bool opened = OpenUrl(QUrl::fromUserInput(webAddress_->text()));
  // The cursor is restored before the warning so the message box does not appear under the wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (!opened) QMessageBox::warning(this, "Error", "Cannot Execute Browser! ");
}

}  // namespace traffic
