/*
 * Exercises OrderedTree, a binary search tree that orders opaque item pointers through two compare
 * callbacks and takes its nodes from a chain of free nodes that the caller supplies. TIntTree
 * builds that chain over a fixed array, installs one int comparer for both callbacks and keeps the
 * items in its own array, so a test can check node data by address. CheckTree runs after inserts
 * and deletes and confirms the parent links, the ordering rule and that tree nodes plus free nodes
 * add up to the whole pool. The tests cover a full pool, equal keys, deletes of each shape, a
 * search from inside a subtree, a random run checked against a multiset, and missing callbacks.
 */
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <vector>

#include "toolkit/OrderedTree.h"
#include "toolkit/Error.h"

using namespace toolkit;

namespace {

constexpr int PoolSize = 2000;  // as many nodes as the sensor table has records

// Returns -1, 0 or 1 by subtracting the two comparisons rather than the ints themselves, which
// could overflow, as with INT_MIN minus 1.
int CompareInts(const void* a, const void* b) {
  const int x = *static_cast<const int*>(a);
  const int y = *static_cast<const int*>(b);
  return (x > y) - (x < y);
}

int Value(const TreeNode* n) { return *static_cast<const int*>(n->data); }

// A tree over its own chained pool, ordering ints; items live in `values`.
struct TIntTree {
  std::array<TreeNode, PoolSize> pool{};
  // Holds one slot more than the pool: after all PoolSize inserts, Item still stores the value of
  // the extra insert before the tree refuses it.
  std::array<int, PoolSize + 1> values{};
  int used = 0;
  OrderedTree tree;

  TIntTree() {
    // Links each node to the next through right and ends the chain in null; the tree receives the
    // head, and EmptyTree expects FreeCount to equal PoolSize afterwards.
    for (int i = 0; i < PoolSize - 1; ++i) pool[i].right = &pool[i + 1];
    pool[PoolSize - 1].right = nullptr;
    tree.SetNodePool(&pool[0]);
    tree.CompareDD = CompareInts;
    tree.CompareKD = CompareInts;
  }
  // Each call takes a fresh slot, so equal values get distinct addresses and a test can tell which
  // item a node holds.
  int* Item(int v) {
    values[used] = v;
    return &values[used++];
  }
  bool Insert(int v) { return tree.Insert(Item(v)); }
  TreeNode* Find(int v) const { return tree.Find(&v); }

  std::vector<int> InOrder() const {
    std::vector<int> out;
    if (tree.Root == nullptr) return out;
    // Starts at the smallest node and follows successors, which yields the items in sorted order.
    for (TreeNode* n = OrderedTree::Minimum(tree.Root); n != nullptr; n = OrderedTree::Successor(n))
      out.push_back(Value(n));
    return out;
  }
  int FreeChainLength() const {
    int n = 0;
    // Counts the chain through the right links, the same link the constructor used to build it.
    for (TreeNode* at = tree.FreeList; at != nullptr; at = at->right) ++n;
    return n;
  }
};

// Parent links agree with child links and the ordering rule holds at every node.
void CheckShape(const TreeNode* node, const TreeNode* parent, int& count) {
  if (node == nullptr) return;
  ++count;
  ASSERT_EQ(node->parent, parent);
  if (node->left) {
    // Compares only the direct children: a left child must be strictly smaller, but a right child
    // may be equal, because equal keys are placed to the right.
    ASSERT_LT(Value(node->left), Value(node));
  }
  if (node->right) {
    ASSERT_GE(Value(node->right), Value(node));
  }
  CheckShape(node->left, node, count);
  CheckShape(node->right, node, count);
}

void CheckTree(const TIntTree& t) {
  int count = 0;
  CheckShape(t.tree.Root, nullptr, count);
  EXPECT_EQ(count, t.tree.NodeCount);
  EXPECT_EQ(t.FreeChainLength(), t.tree.FreeCount);
  // Every pool node must be either in the tree or on the free chain.
  EXPECT_EQ(t.tree.NodeCount + t.tree.FreeCount, PoolSize);
}

TEST(OrderedTree, EmptyTree) {
  TIntTree t;
  EXPECT_EQ(t.tree.FreeCount, PoolSize);
  EXPECT_EQ(t.tree.NodeCount, 0);
  EXPECT_EQ(t.Find(1), nullptr);
  // Clear and a Delete of null on an empty tree must leave the pool as it was and must not raise.
  t.tree.Clear();
  t.tree.Delete(nullptr);
  EXPECT_EQ(t.tree.FreeCount, PoolSize);
  EXPECT_EQ(t.tree.Root, nullptr);
}

TEST(OrderedTree, PoolLimitsInsertsAndClearReturnsEveryNode) {
  TIntTree t;
  std::mt19937 rng(7);
  // Keys below 500 spread over 2000 inserts force many duplicates; the index is streamed, so a
  // failure shows which insert was refused.
  for (int i = 0; i < PoolSize; ++i) ASSERT_TRUE(t.Insert(static_cast<int>(rng() % 500))) << i;
  EXPECT_EQ(t.tree.FreeList, nullptr);
  TreeNode* const rootBefore = t.tree.Root;
  // With the free chain empty, the insert fails without changing the root or the counts.
  EXPECT_FALSE(t.Insert(1));
  EXPECT_EQ(t.tree.NodeCount, PoolSize);
  EXPECT_EQ(t.tree.FreeCount, 0);
  EXPECT_EQ(t.tree.Root, rootBefore);
  CheckTree(t);

  t.tree.Clear();
  EXPECT_EQ(t.tree.Root, nullptr);
  EXPECT_EQ(t.tree.NodeCount, 0);
  EXPECT_EQ(t.tree.FreeCount, PoolSize);
  EXPECT_EQ(t.FreeChainLength(), PoolSize);
  EXPECT_TRUE(t.Insert(3));
}

TEST(OrderedTree, EqualKeysGoRightAndFindReturnsTheFirst) {
  TIntTree t;
  // 5 becomes the root, with 3 on its left and 8 on its right; the second 3 compares equal to the
  // first, so it goes to the first 3's right.
  for (int v : {5, 3, 8, 3}) ASSERT_TRUE(t.Insert(v));
  EXPECT_EQ(t.tree.NodeCount, 4);
  TreeNode* first3 = t.tree.Root->left;
  ASSERT_NE(first3, nullptr);
  // values[1] is the first 3 and values[3] the second, because Item fills values in insertion
  // order.
  EXPECT_EQ(first3->data, &t.values[1]);
  ASSERT_NE(first3->right, nullptr);
  EXPECT_EQ(first3->right->data, &t.values[3]);
  // The search stops at the first equal node it meets on the way down, which is the earlier 3.
  EXPECT_EQ(t.Find(3), first3);
  EXPECT_EQ(t.Find(4), nullptr);
  EXPECT_EQ(t.InOrder(), (std::vector<int>{3, 3, 5, 8}));
}

TEST(OrderedTree, DeleteWithTwoChildrenKeepsNodeWithSuccessorData) {
  TIntTree t;
  // Shape: 5 at the root, 3 on its left, 8 on its right with 7 and 9 below it; the successor of 5
  // is 7.
  for (int v : {5, 3, 8, 7, 9}) ASSERT_TRUE(t.Insert(v));
  TreeNode* root = t.tree.Root;
  TreeNode* node7 = t.Find(7);
  // Deleting a node with two children copies the successor's data into that node and frees the
  // successor's own node, so node7 is no longer in the tree afterwards.
  t.tree.Delete(root);
  EXPECT_EQ(t.tree.Root, root) << "the node handed in stays";
  EXPECT_EQ(Value(root), 7);
  EXPECT_EQ(t.tree.FreeList, node7) << "the successor's node is freed first in the chain";
  EXPECT_EQ(t.tree.NodeCount, 4);
  EXPECT_EQ(t.InOrder(), (std::vector<int>{3, 7, 8, 9}));
  CheckTree(t);

  // Leaf and one-child deletes, down to empty.
  t.tree.Delete(t.Find(3));
  // With 3 gone, 8 has only its right child 9, so this is a one-child delete.
  t.tree.Delete(t.Find(8));
  EXPECT_EQ(t.InOrder(), (std::vector<int>{7, 9}));
  // The root 7 now has only 9 below it, and 9 must become the root with a null parent.
  t.tree.Delete(t.Find(7));
  EXPECT_EQ(Value(t.tree.Root), 9);
  EXPECT_EQ(t.tree.Root->parent, nullptr);
  t.tree.Delete(t.tree.Root);
  EXPECT_EQ(t.tree.Root, nullptr);
  CheckTree(t);
}

TEST(OrderedTree, FindFromStartsBelowTheRoot) {
  TIntTree t;
  for (int v : {5, 3, 8}) ASSERT_TRUE(t.Insert(v));
  int key = 8;
  // Starting at 3, the search for 8 goes right from 3 and finds nothing, because only that subtree
  // is searched.
  EXPECT_EQ(t.tree.FindFrom(t.tree.Root->left, &key), nullptr);
  EXPECT_EQ(t.tree.FindFrom(t.tree.Root, &key), t.tree.Root->right);
  EXPECT_EQ(t.tree.FindFrom(nullptr, &key), nullptr);
}

TEST(OrderedTree, RandomInsertsAndDeletesMatchAMultiset) {
  TIntTree t;
  // Item addresses are reused across inserts, so many tree nodes can point to the same int.
  std::array<int, 300> keys{};  // a small range: many equal keys share one item
  for (int i = 0; i < static_cast<int>(keys.size()); ++i) keys[i] = i;
  std::multiset<int> model;
  std::mt19937 rng(12345);
  for (int step = 0; step < 20000; ++step) {
    const int v = static_cast<int>(rng() % keys.size());
    // Mostly inserts early so that the pool runs full, then a balance of both.
    if (rng() % 100 < (step < 6000 ? 80u : 50u)) {
      // The insert must succeed exactly while the model, which mirrors the tree, holds fewer than
      // PoolSize items.
      const bool ok = t.tree.Insert(&keys[v]);
      EXPECT_EQ(ok, model.size() < PoolSize);
      if (ok) model.insert(v);
    } else {
      TreeNode* n = t.Find(v);
      EXPECT_EQ(n != nullptr, model.count(v) > 0) << v;
      if (n == nullptr) continue;
      t.tree.Delete(n);
      // Removes a single copy of v, matching the one node that Delete removed; erase(v) would
      // remove every copy.
      model.erase(model.find(v));
    }
    // Checks the whole shape every 997 steps, about twenty times over the run.
    if (step % 997 == 0) CheckTree(t);
  }
  EXPECT_EQ(t.InOrder(), std::vector<int>(model.begin(), model.end()));
  CheckTree(t);
}

TEST(OrderedTree, MissingCallbacksRaiseEvenWithAnEmptyPool) {
  OrderedTree tree;  // no pool at all
  int key = 1;
  try {
    // The missing-callback error comes out even though no pool was ever set, and the counts stay
    // at zero.
    tree.Insert(&key);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Tree CompareDD function not assigned.");
  }
  try {
    tree.Find(&key);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Tree CompareKD function not assigned.");
  }
  EXPECT_EQ(tree.NodeCount, 0);
  EXPECT_EQ(tree.FreeCount, 0);
}

}  // namespace
