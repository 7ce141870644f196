/*
 * Builds a help window from one resource folder: a HelpIndex read at construction feeds the
 * contents tree, the keyword list and the search results. Each tree item stores its
 * "page.html#anchor" target under TargetRole. Every way of opening a page ends in ShowTarget or
 * OpenLink, which set the browser's qrc URL and then OnPageShown. OnPageShown clears word marks,
 * retitles the window and selects the matching contents entry. The public Show* entry points pick
 * a tab, show a page and then Present the window above whatever owns it.
 */
#include "helpview/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolBar>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

#include "helpview/HelpResources.h"

namespace helpview {

namespace {

constexpr int WindowWidth = 960;
constexpr int WindowHeight = 680;
constexpr int NavigatorWidth = 300;
constexpr int TargetRole = Qt::UserRole;  // "page.html#anchor" of a tree item
// Pages are loaded as qrc URLs, and OpenLink refuses any other scheme.
constexpr char PageScheme[] = "qrc";
// Found words stand out in the page like a marker pen.
const QColor MarkColour(0xFF, 0xE8, 0x7C);

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

QTreeWidget* NamedTree(const char* name) {
  auto* tree = new QTreeWidget;
  tree->setObjectName(name);
  tree->setHeaderHidden(true);
  tree->setUniformRowHeights(true);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return tree;
}

QWidget* Column(std::initializer_list<QWidget*> widgets) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(4, 4, 4, 4);
  for (QWidget* widget : widgets) layout->addWidget(widget);
  return column;
}

// A null item gives an empty target, which ShowTarget ignores.
QString TargetOf(const QTreeWidgetItem* item) { return item ? item->data(0, TargetRole).toString() : QString(); }

}  // namespace

HelpWindow::HelpWindow(const QString& folder, const QString& title, QWidget* parent)
    : QWidget(parent, Qt::Window), folder_(folder), title_(title), index_(ReadHelpResources(folder)) {
  setObjectName("helpWindow");
  setWindowTitle(title_);
  // Help beside the program must not keep it running once its main window closes.
  setAttribute(Qt::WA_QuitOnClose, false);
  resize(WindowWidth, WindowHeight);

  page_ = new QTextBrowser;
  page_->setObjectName("helpPage");
  // With automatic opening off, every clicked link reaches OpenLink through anchorClicked.
  page_->setOpenLinks(false);  // every link is looked at first: only pages of this help open

  tabs_ = new QTabWidget;
  tabs_->setObjectName("helpTabs");
  tabs_->addTab(BuildContentsTab(), "Contents");
  tabs_->addTab(BuildIndexTab(), "Index");
  tabs_->addTab(BuildSearchTab(), "Search");

  auto* split = new QSplitter(Qt::Horizontal);
  split->setObjectName("helpSplitter");
  split->addWidget(tabs_);
  split->addWidget(page_);
  split->setStretchFactor(1, 1);
  // The navigator starts 300 wide and the page gets the remaining 660 of the 960-wide window;
  // stretch factor 1 gives later growth to the page.
  split->setSizes({NavigatorWidth, WindowWidth - NavigatorWidth});

  auto* bar = new QToolBar;
  bar->setObjectName("helpToolBar");
  BuildToolBar(bar);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(page_, &QTextBrowser::anchorClicked, this, &HelpWindow::OpenLink);
  connect(page_, &QTextBrowser::sourceChanged, this, &HelpWindow::OnPageShown);
  FillContents();
  // Fills the keyword list for an empty prefix before anything has been typed.
  FillIndex({});
}

void HelpWindow::BuildToolBar(QToolBar* toolBar) {
  toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  backAction_ = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), "Back");
  backAction_->setObjectName("helpBackAction");
  backAction_->setShortcut(QKeySequence::Back);
  // Both arrows start disabled; the browser's backwardAvailable and forwardAvailable signals turn
  // them on.
  backAction_->setEnabled(false);
  forwardAction_ = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), "Forward");
  forwardAction_->setObjectName("helpForwardAction");
  forwardAction_->setShortcut(QKeySequence::Forward);
  forwardAction_->setEnabled(false);
  contentsAction_ = toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), "Contents");
  contentsAction_->setObjectName("helpContentsPageAction");
  connect(backAction_, &QAction::triggered, page_, &QTextBrowser::backward);
  connect(forwardAction_, &QAction::triggered, page_, &QTextBrowser::forward);
  connect(contentsAction_, &QAction::triggered, this, &HelpWindow::ShowContents);
  connect(page_, &QTextBrowser::backwardAvailable, backAction_, &QAction::setEnabled);
  connect(page_, &QTextBrowser::forwardAvailable, forwardAction_, &QAction::setEnabled);
}

QWidget* HelpWindow::BuildContentsTab() {
  contentsTree_ = NamedTree("helpContents");
  connect(contentsTree_, &QTreeWidget::itemClicked, this, &HelpWindow::OpenContentsItem);
  connect(contentsTree_, &QTreeWidget::itemActivated, this, &HelpWindow::OpenContentsItem);
  return Column({contentsTree_});
}

QWidget* HelpWindow::BuildIndexTab() {
  indexField_ = new QLineEdit;
  indexField_->setObjectName("helpIndexField");
  indexField_->setPlaceholderText("Type a keyword, such as gap");
  indexField_->setClearButtonEnabled(true);
  indexList_ = NamedTree("helpIndex");
  connect(indexField_, &QLineEdit::textChanged, this, &HelpWindow::FillIndex);
  // Enter opens whichever item FillIndex made current.
  connect(indexField_, &QLineEdit::returnPressed, this, [this] { OpenIndexItem(indexList_->currentItem()); });
  connect(indexList_, &QTreeWidget::itemClicked, this, &HelpWindow::OpenIndexItem);
  connect(indexList_, &QTreeWidget::itemActivated, this, &HelpWindow::OpenIndexItem);
  return Column({new QLabel("Keyword:"), indexField_, indexList_});
}

QWidget* HelpWindow::BuildSearchTab() {
  searchField_ = new QLineEdit;
  searchField_->setObjectName("helpSearchField");
  searchField_->setPlaceholderText("Words to look for in every page");
  searchField_->setClearButtonEnabled(true);
  auto* searchButton = new QPushButton("Search");
  searchButton->setObjectName("helpSearchButton");
  searchSummary_ = new QLabel;
  searchSummary_->setObjectName("helpSearchSummary");
  searchSummary_->setWordWrap(true);
  searchResults_ = NamedTree("helpSearchResults");
  searchResults_->setWordWrap(true);  // a page's title and the section found in it
  // Wrapped entries differ in height, so rows cannot share one height.
  searchResults_->setUniformRowHeights(false);
  connect(searchField_, &QLineEdit::returnPressed, this, &HelpWindow::Search);
  connect(searchButton, &QPushButton::clicked, this, &HelpWindow::Search);
  connect(searchResults_, &QTreeWidget::itemClicked, this, &HelpWindow::OpenSearchHit);
  connect(searchResults_, &QTreeWidget::itemActivated, this, &HelpWindow::OpenSearchHit);
  return Column(
      {new QLabel("Find pages with every word:"), searchField_, searchButton, searchSummary_, searchResults_});
}

void HelpWindow::FillContents() {
  std::vector<QTreeWidgetItem*> parents;  // the last item of each level above
  for (const ContentsEntry& entry : index_.Contents()) {
    // Depth is clamped to the levels that exist. Example: depths 0, 1, 3 give parents [A], then
    // [A,B], then min(3,2)=2, so the third item goes under B; a later depth 0 resets parents to
    // that new top item.
    const std::size_t depth = std::min(static_cast<std::size_t>(entry.Depth), parents.size());
    auto* item = depth ? new QTreeWidgetItem(parents[depth - 1]) : new QTreeWidgetItem(contentsTree_);
    item->setText(0, FromUtf8(entry.Title));
    item->setData(0, TargetRole, FromUtf8(entry.Target));
    parents.resize(depth);
    parents.push_back(item);
  }
}

void HelpWindow::FillIndex(const QString& typed) {
  indexList_->clear();
  for (const KeywordEntry* entry : index_.FindKeywords(typed.toStdString())) {
    auto* item = new QTreeWidgetItem(indexList_, {FromUtf8(entry->Keyword)});
    // The keyword item itself opens its first target.
    item->setData(0, TargetRole, FromUtf8(entry->Targets.front()));
    // A keyword with one page gets no sub-items; with several, each page is listed under it by its
    // title.
    if (entry->Targets.size() < 2) continue;
    for (const std::string& target : entry->Targets) {
      auto* topic = new QTreeWidgetItem(item, {FromUtf8(index_.TitleOf(target))});
      topic->setData(0, TargetRole, FromUtf8(target));
    }
  }
  // Enter opens the keyword that starts as typed, else the first one listed.
  QTreeWidgetItem* current = indexList_->topLevelItem(0);
  for (int i = 0; i < indexList_->topLevelItemCount(); ++i) {
    // Example: typing "ga" makes "Gap" current even if other keywords are listed above it.
    if (indexList_->topLevelItem(i)->text(0).startsWith(typed, Qt::CaseInsensitive)) {
      current = indexList_->topLevelItem(i);
      break;
    }
  }
  // An empty list leaves no current item, and Enter then passes null to OpenIndexItem, which
  // returns.
  if (current) indexList_->setCurrentItem(current);
}

void HelpWindow::Search() {
  searchResults_->clear();
  // simplified() trims the ends and collapses inner whitespace, so a query of only spaces counts
  // as empty.
  const QString query = searchField_->text().simplified();
  if (query.isEmpty()) {
    searchSummary_->setText("Type one or more words, then press Enter.");
    return;
  }
  const std::vector<SearchHit> hits = index_.Search(query.toStdString());
  for (const SearchHit& hit : hits) {
    QString text = FromUtf8(hit.Title);
    // The section is appended after a dash only when it adds something beyond the title.
    if (!hit.Section.empty() && hit.Section != hit.Title) text += QStringLiteral(" \u2014 ") + FromUtf8(hit.Section);
    auto* item = new QTreeWidgetItem(searchResults_, {text});
    item->setData(0, TargetRole, FromUtf8(hit.Target));
    item->setToolTip(0, text);
  }
  if (hits.empty()) {
    searchSummary_->setText("No page holds every word of \"" + query + "\". Try fewer words or the Index.");
  } else {
    searchSummary_->setText(hits.size() == 1 ? QString("1 page found.")
                                             : QString("%1 pages found, best first.").arg(hits.size()));
    searchResults_->setCurrentItem(searchResults_->topLevelItem(0));
  }
}

void HelpWindow::OpenContentsItem(QTreeWidgetItem* item) {
  if (item) ShowTarget(TargetOf(item));
}

void HelpWindow::OpenIndexItem(QTreeWidgetItem* item) {
  if (!item) return;
  if (item->childCount() > 0) item->setExpanded(true);  // several pages: the first, and the others listed
  ShowTarget(TargetOf(item));
}

void HelpWindow::OpenSearchHit(QTreeWidgetItem* item) {
  if (!item) return;
  ShowTarget(TargetOf(item));
  QStringList words;
  // Words are taken from the field as it reads now. Marking comes after ShowTarget, whose
  // OnPageShown clears old marks; done the other way round, the new marks would be wiped.
  for (const std::string& word : HelpIndex::Words(searchField_->text().toStdString())) words << FromUtf8(word);
  MarkWords(words);
}

void HelpWindow::MarkWords(const QStringList& words) {
  QList<QTextEdit::ExtraSelection> marks;
  QTextCharFormat marker;
  marker.setBackground(MarkColour);
  for (const QString& word : words) {
    // QTextDocument::find without flags matches case-insensitively. Each search starts after the
    // previous match and stops at a null cursor.
    for (QTextCursor found = page_->document()->find(word); !found.isNull();
         found = page_->document()->find(word, found))
      marks.append({found, marker});
  }
  // This replaces any earlier marks rather than adding to them.
  page_->setExtraSelections(marks);
}

void HelpWindow::ShowTarget(const QString& target) {
  // An empty target, or the place already shown, is left alone.
  if (target.isEmpty() || target == CurrentTarget()) return;
  const std::string text = target.toStdString();
  const TargetParts parts = SplitTarget(text);
  QUrl url;
  url.setScheme(PageScheme);
  // mid(1) drops the leading ':' of the folder, so ":/help/traffic" and "gap.html" give
  // qrc:/help/traffic/gap.html.
  url.setPath(folder_.mid(1) + "/" + FromUtf8(std::string(parts.Page)));
  if (!parts.Anchor.empty()) url.setFragment(FromUtf8(std::string(parts.Anchor)));
  page_->setSource(url);
  OnPageShown();  // the browser stays silent when only the anchor goes
}

QString HelpWindow::CurrentTarget() const {
  const QUrl source = page_->source();
  if (source.isEmpty()) return {};
  // Only the last path segment is kept: qrc:/help/traffic/gap.html#width gives "gap.html#width",
  // the same form as the tree targets.
  return source.hasFragment() ? source.fileName() + "#" + source.fragment() : source.fileName();
}

// Pages link only to pages of the same help; anything else (a web address) is not
// followed: the help works without a network and never starts another program.
void HelpWindow::OpenLink(const QUrl& url) {
  // Relative links resolve against the page shown, so "other.html" stays in the same folder.
  const QUrl resolved = page_->source().resolved(url);
  // Only the qrc scheme under this help's own folder passes; anything else is dropped silently.
  if (resolved.scheme() != PageScheme || !resolved.path().startsWith(folder_.mid(1) + "/")) return;
  page_->setSource(resolved);
  // If sourceChanged also fires, the second call repeats the same reset and changes nothing.
  OnPageShown();
}

void HelpWindow::OnPageShown() {
  // Marks belong to the previous page's text and must not survive onto the new one.
  page_->setExtraSelections({});
  const QString pageTitle = page_->documentTitle();
  // Example: "Traffic Help - Gap"; a page without a title keeps just "Traffic Help".
  setWindowTitle(pageTitle.isEmpty() ? title_ : title_ + " - " + pageTitle);
  SelectContentsItem(CurrentTarget());
}

// The contents entry of the page shown, or of its page when the place has none of its own.
void HelpWindow::SelectContentsItem(const QString& target) {
  // The page part before '#', used as the fallback match.
  const QString page = target.section('#', 0, 0);
  QTreeWidgetItem* found = nullptr;
  // The first entry for the bare page is kept as a fallback, and an exact match replaces it. The
  // walk stops as soon as the item held matches exactly.
  for (QTreeWidgetItemIterator it(contentsTree_); *it && !(found && TargetOf(found) == target); ++it) {
    if (TargetOf(*it) == target || (!found && TargetOf(*it) == page)) found = *it;
  }
  // The tree emits no signals while the blocker lives, including during the selection changes
  // below.
  const QSignalBlocker quiet(contentsTree_);
  if (!found) {
    contentsTree_->clearSelection();
    return;
  }
  contentsTree_->setCurrentItem(found);
  contentsTree_->scrollToItem(found);
}

void HelpWindow::ShowContents() {
  // Each tree sits inside a Column widget, so the tab is found by the tree's parent widget.
  tabs_->setCurrentIndex(tabs_->indexOf(contentsTree_->parentWidget()));
  // Contents always shows the first contents page, even if another page is open.
  if (!index_.Contents().empty()) ShowTarget(FromUtf8(index_.Contents().front().Target));
  Present();
  contentsTree_->setFocus();
}

void HelpWindow::ShowTopicSearch() {
  tabs_->setCurrentIndex(tabs_->indexOf(indexField_->parentWidget()));
  // Clearing a non-empty field emits textChanged, which refills the full keyword list.
  indexField_->clear();
  // Unlike ShowContents, this keeps the page already shown and loads the first page only when none
  // is.
  if (page_->source().isEmpty() && !index_.Contents().empty()) ShowTarget(FromUtf8(index_.Contents().front().Target));
  Present();
  indexField_->setFocus();
}

void HelpWindow::ShowContext(const QString& context) {
  const std::optional<std::string> target = index_.ContextTarget(context.toStdString());
  if (!target) {
    ShowContents();
    return;
  }
  // A known context opens on the contents tab, where OnPageShown selects the matching entry.
  tabs_->setCurrentIndex(tabs_->indexOf(contentsTree_->parentWidget()));
  ShowTarget(FromUtf8(*target));
  Present();
}

void HelpWindow::Present() {
  // A window that is not the modal dialog's own is blocked while the dialog runs; help
  // asked for from the dialog goes with it.
  QWidget* modal = QApplication::activeModalWidget();
  // The active modal dialog, if it is not this window, owns the help; otherwise the parent widget
  // does.
  QWidget* owner = modal && modal != this ? modal : parentWidget();
  // create() makes sure the native window handle exists before setTransientParent is called on it.
  create();
  // Making the owner's window the transient parent tells the window system that help belongs to
  // that window.
  if (owner && owner->window()->windowHandle()) windowHandle()->setTransientParent(owner->window()->windowHandle());
  show();
  raise();
  activateWindow();
}

}  // namespace helpview
