#pragma once
// The help window of a program: the contents tree, the keyword index and the full-text
// search on the left, the page on the right, back and forward above. The pages come
// from the program's resources; links lead only to other pages of the same help.
#include <QString>
#include <QStringList>
#include <QWidget>

#include "helpview/core/HelpIndex.h"

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QUrl;

namespace helpview {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  // folder: where the pages lie in the resources (":/help/traffic"); title: the
  // window's caption ("Traffic Help"), followed by the page's title.
  HelpWindow(const QString& folder, const QString& title, QWidget* parent = nullptr);

  // Help > Contents: the first page of the contents, with the contents tree.
  void ShowContents();
  // Help > Topic Search: the keyword index, ready for typing.
  void ShowTopicSearch();
  // F1: the page and place of a help context; the contents when the context has none.
  void ShowContext(const QString& context);
  // A page, "page.html" or "page.html#anchor", of this help.
  void ShowTarget(const QString& target);

  const HelpIndex& Index() const { return index_; }
  // The page shown, as "page.html" or "page.html#anchor".
  QString CurrentTarget() const;

 private:
  QWidget* BuildContentsTab();
  QWidget* BuildIndexTab();
  QWidget* BuildSearchTab();
  void BuildToolBar(QToolBar* bar);
  void FillContents();
  void FillIndex(const QString& typed);
  void Search();
  void OpenLink(const QUrl& url);
  void OpenContentsItem(QTreeWidgetItem* item);
  void OpenIndexItem(QTreeWidgetItem* item);
  void OpenSearchHit(QTreeWidgetItem* item);
  void OnPageShown();
  void SelectContentsItem(const QString& target);
  void MarkWords(const QStringList& words);
  // Shows the window in front, usable even while a modal dialog of the program is open.
  void Present();

  QString folder_;
  QString title_;
  HelpIndex index_;

  QTabWidget* tabs_ = nullptr;
  QTreeWidget* contentsTree_ = nullptr;
  QLineEdit* indexField_ = nullptr;
  QTreeWidget* indexList_ = nullptr;
  QLineEdit* searchField_ = nullptr;
  QLabel* searchSummary_ = nullptr;
  QTreeWidget* searchResults_ = nullptr;
  QTextBrowser* page_ = nullptr;
  QAction* backAction_ = nullptr;
  QAction* forwardAction_ = nullptr;
  QAction* contentsAction_ = nullptr;
};

}  // namespace helpview
