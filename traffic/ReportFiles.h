#pragma once
// The commissioning report's two files: the page as HTML, and the same page laid out on
// A4 landscape pages as PDF through Qt's text layout, for printing.
#include <QString>
#include <string>

namespace traffic {

struct ReportFiles {
  QString Html;
  QString Pdf;
};

// The two names for the name the user chose: its ".html" or ".pdf" ending replaced,
// any other name with both endings added.
[[nodiscard]] ReportFiles ReportFilesFor(const QString& chosen);

// Writes both files from the page (8-bit text, as the core builds it); throws
// toolkit::Error naming the file that could not be written.
void WriteReportFiles(const std::string& html, const ReportFiles& files);

}  // namespace traffic
