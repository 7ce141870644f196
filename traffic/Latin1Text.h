#pragma once
// The program's texts are bytes of a single-byte code page; the widgets take them as
// Latin-1.
#include <QString>
#include <string>
#include <string_view>

namespace traffic {

inline QString Latin1(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromLatin1(const QString& text) { return text.toLatin1().toStdString(); }

// A caption for a menu item, which would take '&' as an accelerator mark: it reads as
// written.
inline QString LiteralMenuText(std::string_view text) {
  return Latin1(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace traffic
