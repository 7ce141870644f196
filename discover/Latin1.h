#pragma once
// The core's texts are 8-bit strings; the windows show them as Latin-1.
#include <QString>
#include <string>

namespace discover {

inline QString Latin1(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace discover
