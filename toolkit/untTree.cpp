/*
 * A binary search tree whose nodes come from a chain of free nodes linked through right, handed
 * over by SetNodePool. Each Insert moves one node from that chain into the tree, and each Delete
 * moves one back. CompareDD orders data items for Insert, and CompareKD compares a key with data
 * for Find. Each comparer is checked before its first use and raises Exception when unset.
 */
#include "untTree.h"

#include "untUtils.h"

void TTree::SetNodePool(TTreeNode* first) {
  FreeList = first;
  FreeCount = 0;
  // FreeCount is recounted by walking the chain; Root and NodeCount are left as they are.
  for (TTreeNode* n = first; n != nullptr; n = n->right) ++FreeCount;
}

bool TTree::Insert(void* data) {
  if (CompareDD == nullptr) throw Exception("Tree CompareDD function not assigned.");
  // An empty pool refuses the insert with false rather than allocating.
  if (FreeList == nullptr) return false;

  TTreeNode* node = FreeList;
  FreeList = node->right;
  *node = TTreeNode{nullptr, nullptr, nullptr, data};
  ++NodeCount;
  --FreeCount;

  // Equal items go right: the earliest of equals stays nearest the root.
  TTreeNode* parent = nullptr;
  for (TTreeNode* at = Root; at != nullptr;) {
    parent = at;
    at = CompareDD(data, at->data) < 0 ? at->left : at->right;
  }
  node->parent = parent;
  if (parent == nullptr) Root = node;
  else if (CompareDD(data, parent->data) < 0) parent->left = node;
  else parent->right = node;
  return true;
}

TTreeNode* TTree::Find(const void* key) const {
  if (CompareKD == nullptr) throw Exception("Tree CompareKD function not assigned.");
  return FindFrom(Root, key);
}

TTreeNode* TTree::FindFrom(TTreeNode* start, const void* key) const {
  for (TTreeNode* at = start; at != nullptr;) {
    const int r = CompareKD(key, at->data);
    if (r == 0) return at;
    at = r < 0 ? at->left : at->right;
  }
  return nullptr;
}

TTreeNode* TTree::Minimum(TTreeNode* node) {
  while (node->left != nullptr) node = node->left;
  return node;
}

TTreeNode* TTree::Successor(TTreeNode* node) {
  if (node->right != nullptr) return Minimum(node->right);
  TTreeNode* parent = node->parent;
  // Without a right subtree, the walk climbs while node is a right child; the first ancestor
  // reached from its left is next, and null means node held the largest item.
  while (parent != nullptr && node == parent->right) {
    node = parent;
    parent = parent->parent;
  }
  return parent;
}

void TTree::Delete(TTreeNode* node) {
  if (node == nullptr) return;
  // With two children the successor (which has no left child) is unlinked instead,
  // and node keeps the successor's data.
  TTreeNode* unlinked = (node->left == nullptr || node->right == nullptr) ? node : Successor(node);
  TTreeNode* child = unlinked->left != nullptr ? unlinked->left : unlinked->right;
  if (child != nullptr) child->parent = unlinked->parent;
  if (unlinked->parent == nullptr) Root = child;
  else if (unlinked == unlinked->parent->left) unlinked->parent->left = child;
  else unlinked->parent->right = child;
  // After a two-child delete, the node passed in stays in the tree holding the successor's data,
  // and it is the successor's node that goes back to the pool.
  if (unlinked != node) node->data = unlinked->data;

  // Freed nodes are pushed at the head of the chain through right, the same link SetNodePool
  // walks.
  unlinked->right = FreeList;
  FreeList = unlinked;
  --NodeCount;
  ++FreeCount;
}

void TTree::Clear() {
  while (Root != nullptr) Delete(Root);
}
