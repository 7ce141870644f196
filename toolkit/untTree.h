#pragma once
// Unbalanced ordered tree over a caller-supplied node pool; never allocates.
#include <cstdint>

struct TNdSerNoRec {
  TNdSerNoRec* left;
  TNdSerNoRec* right;  // in the free chain: the next free node
  TNdSerNoRec* parent;
  void* data;
};
using TTreeNode = TNdSerNoRec;

using TTreeCompare = int (*)(const void* a, const void* b);

class TTree {
 public:
  TTreeNode* Root = nullptr;
  TTreeNode* FreeList = nullptr;
  TTreeCompare CompareDD = nullptr;  // data against data
  TTreeCompare CompareKD = nullptr;  // key against data
  int32_t NodeCount = 0;
  int32_t FreeCount = 0;

  void SetNodePool(TTreeNode* first);
  bool Insert(void* data);
  TTreeNode* Find(const void* key) const;
  TTreeNode* FindFrom(TTreeNode* start, const void* key) const;
  static TTreeNode* Minimum(TTreeNode* node);
  static TTreeNode* Successor(TTreeNode* node);
  void Delete(TTreeNode* node);
  void Clear();
};
