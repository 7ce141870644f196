/*
 * Keeps items in a binary search tree ordered by CompareDD, taking nodes from and returning them
 * to a free chain linked through the right pointer, so no node is allocated or freed here.
 * SetNodePool must hand over that chain before Insert, which returns false once it is empty. Find
 * uses CompareKD, which has to order keys the same way CompareDD orders items. Nothing rebalances,
 * so sorted input makes the tree a list.
 */
#include "toolkit/OrderedTree.h"

#include "toolkit/Error.h"

namespace toolkit {

void OrderedTree::SetNodePool(TreeNode* first) {
  FreeList = first;
  FreeCount = 0;
  // FreeCount is recounted by walking the chain; Root and NodeCount are left as they are.
  for (TreeNode* n = first; n != nullptr; n = n->right) ++FreeCount;
}

bool OrderedTree::Insert(void* data) {
  // Checked before a node is taken, so a missing compare loses no node from the chain.
  if (CompareDD == nullptr) throw Error("Tree CompareDD function not assigned.");
  if (FreeList == nullptr) return false;

  TreeNode* node = FreeList;
  FreeList = node->right;
  *node = TreeNode{nullptr, nullptr, nullptr, data};
  ++NodeCount;
  --FreeCount;

  // Equal items go right: the earliest of equals stays nearest the root.
  TreeNode* parent = nullptr;
  for (TreeNode* at = Root; at != nullptr;) {
    parent = at;
    at = CompareDD(data, at->data) < 0 ? at->left : at->right;
  }
  node->parent = parent;
  // The side is chosen by comparing with the parent once more; a result of 0 goes right, as in the
  // loop.
  if (parent == nullptr)
    Root = node;
  else if (CompareDD(data, parent->data) < 0)
    parent->left = node;
  else
    parent->right = node;
  return true;
}

TreeNode* OrderedTree::Find(const void* key) const {
  if (CompareKD == nullptr) throw Error("Tree CompareKD function not assigned.");
  return FindFrom(Root, key);
}

TreeNode* OrderedTree::FindFrom(TreeNode* start, const void* key) const {
  for (TreeNode* at = start; at != nullptr;) {
    const int r = CompareKD(key, at->data);
    // With equal items, the one nearest the root is returned first.
    if (r == 0) return at;
    at = r < 0 ? at->left : at->right;
  }
  return nullptr;
}

TreeNode* OrderedTree::Minimum(TreeNode* node) {
  while (node->left != nullptr) node = node->left;
  return node;
}

TreeNode* OrderedTree::Successor(TreeNode* node) {
  if (node->right != nullptr) return Minimum(node->right);
  TreeNode* parent = node->parent;
  // Climbs while coming up from a right child; the first ancestor reached from a left child is
  // next in order, and null means node held the largest item.
  while (parent != nullptr && node == parent->right) {
    node = parent;
    parent = parent->parent;
  }
  return parent;
}

void OrderedTree::Delete(TreeNode* node) {
  if (node == nullptr) return;
  // With two children the successor (which has no left child) is unlinked instead,
  // and node keeps the successor's data.
  TreeNode* unlinked = (node->left == nullptr || node->right == nullptr) ? node : Successor(node);
  // unlinked has at most one child here, and that child takes its place under its parent.
  TreeNode* child = unlinked->left != nullptr ? unlinked->left : unlinked->right;
  if (child != nullptr) child->parent = unlinked->parent;
  if (unlinked->parent == nullptr)
    Root = child;
  else if (unlinked == unlinked->parent->left)
    unlinked->parent->left = child;
  else
    unlinked->parent->right = child;
  // A pointer held to the successor's node now points at a free node; its item lives on in node.
  if (unlinked != node) node->data = unlinked->data;

  // The node goes back to the front of the free chain; the item it pointed at is not touched.
  unlinked->right = FreeList;
  FreeList = unlinked;
  --NodeCount;
  ++FreeCount;
}

void OrderedTree::Clear() {
  while (Root != nullptr) Delete(Root);
}

}  // namespace toolkit
