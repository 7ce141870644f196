/*
 * Reads the files of one resource folder in name order into a map from file name to contents. It
 * skips names IsHelpFile rejects and files that fail to open.
 */
#include "helpview/HelpResources.h"

#include <QDir>
#include <QFile>

namespace helpview {

HelpFiles ReadHelpResources(const QString& folder) {
  HelpFiles files;
  const QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
    if (!IsHelpFile(name.toStdString())) continue;
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;  // compiled in: it opens
    files[name.toStdString()] = file.readAll().toStdString();
  }
  return files;
}

}  // namespace helpview
