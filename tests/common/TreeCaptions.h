#pragma once
// Every caption of a tree model, top to bottom, indented two spaces per level: what the
// tree shows with every node expanded.
#include <QAbstractItemModel>
#include <QStringList>

inline void AppendTreeCaptions(const QAbstractItemModel& model, const QModelIndex& parent, int depth,
                               QStringList& out) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    const QModelIndex node = model.index(row, 0, parent);
    out << QString(2 * depth, QLatin1Char(' ')) + node.data().toString();
    AppendTreeCaptions(model, node, depth + 1, out);
  }
}

inline QStringList TreeCaptions(const QAbstractItemModel& model) {
  QStringList out;
  AppendTreeCaptions(model, QModelIndex(), 0, out);
  return out;
}
