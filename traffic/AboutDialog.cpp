#include "traffic/AboutDialog.h"
#include "traffic/DialogParts.h"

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
constexpr int IconSize = 33;
constexpr int UrlWidth = 242;
constexpr int TitlePixels = 24;
const char* const MakerName = "SensorNet Tools";
const char* const WebAddress = "www.sensornet.example";

QLabel* BoldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}
}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent), OpenUrl(&QDesktopServices::openUrl) {
  SetUpFixedDialog(this, "About", HelpContext);

  ProgramIcon = new QLabel(this);
  ProgramIcon->setFixedSize(IconSize, IconSize);
  ProgramIcon->setScaledContents(true);

  Panel1 = new QFrame(this);
  Panel1->setFrameShape(QFrame::Panel);
  Panel1->setAutoFillBackground(true);
  QPalette silver = Panel1->palette();
  silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
  Panel1->setPalette(silver);
  Label1 = new QLabel("Traffic", Panel1);
  QFont title = Label1->font();
  title.setPixelSize(TitlePixels);
  Label1->setFont(title);
  Label1->setStyleSheet("color: navy");
  Label3 = new QLabel("version 1.4", Panel1);
  Label2 = new QLabel(QString("Copyright 2026 %1").arg(MakerName), Panel1);
  auto* texts = new QVBoxLayout;
  texts->addWidget(Label1);
  texts->addWidget(Label3);
  texts->addWidget(Label2);
  auto* top = new QHBoxLayout(Panel1);
  top->addWidget(ProgramIcon, 0, Qt::AlignTop);
  top->addLayout(texts);

  Panel2 = new QFrame(this);
  Panel2->setFrameShape(QFrame::Panel);
  LBAddress1 = BoldLabel(MakerName, Panel2);
  LBAddress2 = BoldLabel("1 Example Road", Panel2);
  LBAddress3 = BoldLabel("Example Town", Panel2);
  LBURL = BoldLabel(WebAddress, Panel2);
  LBURL->setFixedWidth(UrlWidth);
  LBURL->setStyleSheet("color: blue");
  LBURL->setCursor(Qt::PointingHandCursor);
  LBURL->installEventFilter(this);
  auto* address = new QVBoxLayout(Panel2);
  address->addWidget(LBAddress1);
  address->addWidget(LBAddress2);
  address->addWidget(LBAddress3);
  address->addWidget(LBURL, 0, Qt::AlignHCenter);

  Button1 = new QPushButton("OK", this);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1);
  layout->addWidget(Panel2);
  layout->addWidget(Button1, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  FormCreate();
}

void AboutDialog::FormCreate() {
  ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(IconSize, IconSize));
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == LBURL && event->type() == QEvent::MouseButtonRelease) {
    LBURLClick();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void AboutDialog::LBURLClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const bool opened = OpenUrl && OpenUrl(QUrl::fromUserInput(LBURL->text()));
  QApplication::restoreOverrideCursor();
  if (!opened) QMessageBox::warning(this, "Error", "Cannot Execute Browser! ");
}

}  // namespace traffic
