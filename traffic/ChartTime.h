#pragma once
// Chart x values for times: the local wall-clock time in milliseconds since the epoch,
// as a QDateTimeAxis reads them.
#include <QDateTime>
#include <QtGlobal>

#include "toolkit/DateTime.h"

namespace traffic {

inline qreal ChartTime(toolkit::DateTime t) {
  int y, mo, d, h, mi, s, ms;
  toolkit::DecodeDateTime(t, y, mo, d, h, mi, s, ms);
  return static_cast<qreal>(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)).toMSecsSinceEpoch());
}

}  // namespace traffic
