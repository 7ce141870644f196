/*
 * Writes one HTML page to disk twice: as it is, and printed through a QTextDocument into an A4
 * landscape PDF. Each file goes through a QSaveFile, so a failed write leaves any earlier file of
 * that name in place, and every failure becomes a toolkit::Error naming the path.
 */
#include "traffic/ReportFiles.h"

#include <QFont>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>

#include "toolkit/Error.h"
#include "traffic/Latin1Text.h"

namespace traffic {

namespace {
constexpr qreal MarginMm = 0;  // the text layout keeps 2 cm of its own
constexpr int FontPoints = 8;  // wide matrices fit a landscape page
constexpr int Resolution = 300;
const char* const Title = "Commissioning report";

[[noreturn]] void Fail(const QString& path, const QString& reason) {
  throw toolkit::Error("The report could not be written to " + path.toLocal8Bit().toStdString() + ": " +
                       reason.toStdString() + ". Choose a folder you may write to.");
}

void WriteHtml(const std::string& html, const QString& path) {
  QSaveFile file(path);
  // Stops at the first failing step (open, write or commit) and reports that step's error.
  if (!file.open(QIODevice::WriteOnly) || file.write(html.data(), static_cast<qint64>(html.size())) < 0 ||
      !file.commit())
    Fail(path, file.errorString());
}

void WritePdf(const std::string& html, const QString& path) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) Fail(path, file.errorString());
  {
    QPdfWriter pdf(&file);
    pdf.setTitle(QString::fromLatin1(Title));
    pdf.setCreator(QStringLiteral("Traffic"));
    pdf.setResolution(Resolution);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape,
                                  QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm), QPageLayout::Millimeter));
    QTextDocument document;
    QFont font = document.defaultFont();
    font.setPointSize(FontPoints);
    document.setDefaultFont(font);
    document.setHtml(Latin1(html));
    document.print(&pdf);
  }  // the writer finishes the file when it goes
  // An empty file means nothing was printed; throwing before commit lets the save file discard it.
  if (file.size() == 0) Fail(path, QStringLiteral("nothing was printed"));
  if (!file.commit()) Fail(path, file.errorString());
}
}  // namespace

ReportFiles ReportFilesFor(const QString& chosen) {
  QString base = chosen;
  // Drops at most one known ending, in any case: "Site.PDF" gives "Site.html" and "Site.pdf",
  // while "notes.txt" gives "notes.txt.html" and "notes.txt.pdf".
  for (const char* ending : {".html", ".pdf"}) {
    if (base.endsWith(QLatin1String(ending), Qt::CaseInsensitive)) {
      base.chop(static_cast<qsizetype>(std::char_traits<char>::length(ending)));
      break;
    }
  }
  return {base + QStringLiteral(".html"), base + QStringLiteral(".pdf")};
}

void WriteReportFiles(const std::string& html, const ReportFiles& files) {
  // HTML first; when it throws, the PDF is not attempted.
  WriteHtml(html, files.Html);
  WritePdf(html, files.Pdf);
}

}  // namespace traffic
