#pragma once
// Unbalanced ordered tree over a caller-supplied node pool; never allocates.
#include <cstdint>

namespace toolkit {

struct TreeNode {
  TreeNode* left;
  TreeNode* right;  // in the free chain: the next free node
  TreeNode* parent;
  void* data;
};
using TreeNode = TreeNode;

using TreeCompare = int (*)(const void* a, const void* b);

class OrderedTree {
 public:
  TreeNode* Root = nullptr;
  TreeNode* FreeList = nullptr;
  TreeCompare CompareDD = nullptr;  // data against data
  TreeCompare CompareKD = nullptr;  // key against data
  int32_t NodeCount = 0;
  int32_t FreeCount = 0;

  void SetNodePool(TreeNode* first);
  bool Insert(void* data);
  TreeNode* Find(const void* key) const;
  TreeNode* FindFrom(TreeNode* start, const void* key) const;
  static TreeNode* Minimum(TreeNode* node);
  static TreeNode* Successor(TreeNode* node);
  void Delete(TreeNode* node);
  void Clear();
};

}  // namespace toolkit
