#include <pagestore/mt_index.h>

namespace pagestore {

namespace {
// Two nodes are rebalanced rather than merged or split when they hold more than one node's worth
// and fewer than two full nodes less one.
bool CanRebalance(const MTNode& left, const MTNode& right, int32_t maxKeys) {
  int32_t t = left.Count() + right.Count();
  return t > maxKeys && t < 2 * maxKeys - 1;
}
}  // namespace

HRESULT MTIndex::Insert(const MTKey& key, int32_t value) {
  Trace(bulk_ ? L'B' : L'I', key, value);
  if (bulk_) return BulkInsert(key, value);
  if (!file_ || depth_ == 0) return E_UNEXPECTED;
  HRESULT hr = SearchKeyValue(key, value);
  if (FAILED(hr)) return hr;
  if (hr == 0) return S_FALSE;
  hr = DoInsert(depth_ - 1, key, value);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT MTIndex::Delete(const MTKey& key, int32_t value) {
  if (bulk_) return E_UNEXPECTED;
  Trace(L'D', key, value);
  if (!file_ || depth_ == 0) return E_UNEXPECTED;
  HRESULT hr = SearchKeyValue(key, value);
  if (FAILED(hr)) return hr;
  if (hr != 0) return S_OK;
  hr = DoDelete(depth_ - 1);
  return FAILED(hr) ? hr : S_OK;
}

HRESULT MTIndex::FindInParent(int32_t level, int32_t childBlock) {
  if (level <= 0) return E_UNEXPECTED;
  MTNode* parent = Level(level - 1);
  int64_t steps = 0;
  while (true) {
    if (parent->FirstChild() == childBlock) {
      parent->pos = 0;
      return S_OK;
    }
    int32_t n = parent->Count();
    for (int32_t i = 0; i < n; ++i) {
      if (parent->Value(i) != childBlock) continue;
      if (i == n - 1 && parent->Brother() != 0) {
        HRESULT hr = parent->ReadNode(parent->Brother());
        if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
        parent->pos = 0;
      } else {
        parent->pos = i + 1;
      }
      return S_OK;
    }
    if (parent->Brother() == 0 || ++steps > Size() / nodeSize_ + 1) return E_UNEXPECTED;
    HRESULT hr = parent->ReadNode(parent->Brother());
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  }
}

HRESULT MTIndex::UpdateBrother(MTNode& node) {
  if (node.Brother() == 0) return S_OK;
  MTNode* s = GetScratchNode();
  if (!s) return E_UNEXPECTED;
  HRESULT hr = s->ReadNode(node.Brother());
  if (hr == S_OK) {
    s->SetFirstChild(node.GetLastIndex());
    hr = s->Commit();
  }
  ReleaseScratchNode();
  return hr == S_FALSE ? E_FAIL : hr;
}

HRESULT MTIndex::DoUpdate(int32_t level, const MTKey& key) {
  MTNode* n = Level(level);
  if (n->pos < 0 || n->pos >= n->Count()) return E_UNEXPECTED;
  n->SetKey(n->pos, key);
  HRESULT hr = n->Commit();
  if (FAILED(hr)) return hr;
  if (n->pos == n->Count() - 1 && level > 0 && n->Brother() != 0) {
    hr = FindInParent(level, n->block);
    if (FAILED(hr)) return hr;
    MTKey last;
    n->GetKey(n->Count() - 1, last);
    return DoUpdate(level - 1, last);
  }
  return S_OK;
}

HRESULT MTIndex::DoInsert(int32_t level, const MTKey& key, int32_t value) {
  MTNode* n = Level(level);
  int32_t p = n->pos;
  bool leaf = n->IsLeaf();
  if (n->Count() < maxKeys_) {
    n->Insert(p, key, value);
    HRESULT hr = n->Commit();
    if (FAILED(hr)) return hr;
    if (leaf) {
      IncrementEntryCount();
      return S_OK;
    }
    if (p + 1 == n->Count()) return UpdateBrother(*n);
    return S_OK;
  }
  if (level == 0) {
    HRESULT hr = GrowTree(key, value);
    if (SUCCEEDED(hr) && leaf) IncrementEntryCount();
    return hr;
  }
  if (n->Brother() != 0) {
    MTNode right(*this);
    HRESULT hr = right.ReadNode(n->Brother());
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
    if (!CanRebalance(*n, right, maxKeys_)) return SplitThree(level, *n, right, p, key, value);
    n->Rebalance(right);
    bool intoRight = p >= n->Count();
    if (intoRight)
      right.Insert(p - n->Count(), key, value);
    else
      n->Insert(p, key, value);
    if (leaf) IncrementEntryCount();
    if (FAILED(hr = n->Commit()) || FAILED(hr = right.Commit())) return hr;
    hr = FindInParent(level, n->block);
    if (FAILED(hr)) return hr;
    MTKey last;
    n->GetKey(n->Count() - 1, last);
    hr = DoUpdate(level - 1, last);
    if (FAILED(hr)) return hr;
    if (intoRight) return ReadNode(level, right.block);
    return S_OK;
  }
  // The last node of its level: split it with its left brother.
  HRESULT hr = FindInParent(level, n->block);
  if (FAILED(hr)) return hr;
  MTNode* parent = Level(level - 1);
  if (parent->pos != parent->Count() || parent->Count() == 0) return E_FAIL;
  int32_t leftBlock = parent->ChildLeftOf(parent->Count() - 1);
  MTNode right(*this);
  hr = right.ReadNode(n->block);
  if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;
  hr = ReadNode(level, leftBlock);
  if (FAILED(hr)) return hr;
  MTNode* left = Level(level);
  return SplitThree(level, *left, right, p + left->Count(), key, value);
}

HRESULT MTIndex::SplitThree(int32_t level, MTNode& left, MTNode& right, int32_t p, const MTKey& key,
                            int32_t value) {
  bool leaf = left.IsLeaf();
  int32_t middleBlock = 0;
  HRESULT hr = AssignNewNodeIndex(middleBlock);
  if (FAILED(hr)) return hr;
  MTNode middle(*this);
  hr = middle.CreateNode();
  if (FAILED(hr)) return hr;
  middle.block = middleBlock;
  middle.SetBrother(right.block);
  left.SetBrother(middleBlock);
  left.Rebalance(middle, right);
  int32_t nl = left.Count(), nm = middle.Count();
  int32_t receiver;
  if (p < nl) {
    left.Insert(p, key, value);
    receiver = left.block;
  } else if (p < nl + nm) {
    middle.Insert(p - nl, key, value);
    receiver = middle.block;
  } else {
    right.Insert(p - nl - nm, key, value);
    receiver = right.block;
  }
  if (leaf) IncrementEntryCount();
  if (FAILED(hr = left.Commit()) || FAILED(hr = middle.Commit()) || FAILED(hr = right.Commit()))
    return hr;
  hr = FindInParent(level, left.block);
  if (FAILED(hr)) return hr;
  MTKey middleLast, leftLast;
  middle.GetKey(middle.Count() - 1, middleLast);
  left.GetKey(left.Count() - 1, leftLast);
  hr = DoUpdate(level - 1, middleLast);
  if (FAILED(hr)) return hr;
  hr = DoInsert(level - 1, leftLast, middleBlock);
  if (FAILED(hr)) return hr;
  WriteMetadata();
  return ReadNode(level, receiver);
}

HRESULT MTIndex::GrowTree(const MTKey& key, int32_t value) {
  if (depth_ >= kMaxLevels) return E_FAIL;
  MTNode* root = Level(0);
  int32_t p = root->pos;
  int32_t a = 0, b = 0;
  HRESULT hr = PrepareToGrowTree(a, b);
  if (FAILED(hr)) return hr;
  MTNode* s = GetScratchNode();
  if (!s) return E_UNEXPECTED;
  s->block = b;
  root->block = a;
  root->SetBrother(b);
  root->Rebalance(*s);
  if (p < root->Count())
    root->Insert(p, key, value);
  else
    s->Insert(p - root->Count(), key, value);
  MTKey last;
  root->GetKey(root->Count() - 1, last);
  hr = root->Commit();
  if (SUCCEEDED(hr)) hr = s->Commit();
  ReleaseScratchNode();
  if (FAILED(hr)) return hr;
  for (int32_t i = depth_; i > 0; --i) levels_[i] = std::move(levels_[i - 1]);
  ++depth_;
  levels_[0] = std::make_unique<MTNode>(*this);
  MTNode* top = levels_[0].get();
  hr = top->CreateNode();
  if (FAILED(hr)) return hr;
  top->block = IsLE() ? 1 : rootBlock_;
  top->SetFirstChild(a);
  top->Insert(0, last, b);
  hr = top->Commit();
  if (FAILED(hr)) return hr;
  return WriteMetadata();
}

HRESULT MTIndex::ShrinkTree() {
  MTNode* root = Level(0);
  int32_t child = root->FirstChild();
  int32_t rootBlock = root->block;
  HRESULT hr = root->Commit();
  if (FAILED(hr)) return hr;
  for (int32_t i = 0; i + 1 < kMaxLevels; ++i) levels_[i] = std::move(levels_[i + 1]);
  levels_[kMaxLevels - 1].reset();
  --depth_;
  if (!levels_[0]) levels_[0] = std::make_unique<MTNode>(*this);
  hr = ReadNode(0, child);
  if (FAILED(hr)) return hr;
  MTNode* top = Level(0);
  // The only child's content goes to the root block; its own block is released.
  MTNode old(*this);
  hr = old.CreateNode();
  if (FAILED(hr)) return hr;
  old.block = top->block;
  AddToFreeList(old);
  top->block = rootBlock;
  top->clean = false;
  if (FAILED(hr = top->Commit()) || FAILED(hr = old.Commit())) return hr;
  return WriteMetadata();
}

HRESULT MTIndex::DoDelete(int32_t level) {
  MTNode* n = Level(level);
  bool leaf = n->IsLeaf();
  bool wasLast = false;
  if (n->pos < 0 || n->pos >= n->Count()) return E_UNEXPECTED;
  n->Delete(n->pos, wasLast);
  if ((n->Brother() == 0 || n->Count() >= minKeys_) && !wasLast) {
    HRESULT hr = n->Commit();
    if (SUCCEEDED(hr) && leaf) DecrementEntryCount();
    return hr;
  }
  if (level == 0) {
    if (!leaf && n->Count() == 0) return ShrinkTree();
    HRESULT hr = n->Commit();
    if (SUCCEEDED(hr) && leaf) DecrementEntryCount();
    return hr;
  }
  HRESULT hr;
  if (wasLast && !leaf && n->Brother() != 0) {
    hr = UpdateBrother(*n);
    if (FAILED(hr)) return hr;
  }
  bool merged = false, removed = false;
  if (n->Count() < minKeys_ && n->Brother() != 0) {
    MTNode* b = GetScratchNode();
    if (!b) return E_UNEXPECTED;
    hr = b->ReadNode(n->Brother());
    if (hr != S_OK) {
      ReleaseScratchNode();
      return FAILED(hr) ? hr : E_FAIL;
    }
    if (CanRebalance(*n, *b, maxKeys_)) {
      n->Rebalance(*b);
    } else {
      n->Merge(*b);
      AddToFreeList(*b);
      merged = true;
    }
    hr = n->Commit();
    if (SUCCEEDED(hr)) hr = b->Commit();
    ReleaseScratchNode();
    if (FAILED(hr)) return hr;
  }
  if (n->Count() == 0 && n->Brother() == 0) {
    // The emptied last node of its level goes; its left brother becomes the last.
    hr = FindInParent(level, n->block);
    if (FAILED(hr)) return hr;
    MTNode* parent = Level(level - 1);
    if (parent->pos != parent->Count() || parent->Count() == 0) return E_UNEXPECTED;
    int32_t leftBlock = parent->ChildLeftOf(parent->Count() - 1);
    n->Clear();
    AddToFreeList(*n);
    hr = n->Commit();
    if (FAILED(hr)) return hr;
    hr = ReadNode(level, leftBlock);
    if (FAILED(hr)) return hr;
    n = Level(level);
    n->SetBrother(0);
    removed = true;
  }
  hr = n->Commit();
  if (FAILED(hr)) return hr;
  if (leaf) DecrementEntryCount();
  if (n->Brother() != 0 || merged || removed) {
    hr = FindInParent(level, n->block);
    if (FAILED(hr)) return hr;
    if (merged || removed) return DoDelete(level - 1);
    MTKey last;
    if (n->Count() == 0) return S_OK;
    n->GetKey(n->Count() - 1, last);
    return DoUpdate(level - 1, last);
  }
  return S_OK;
}

}  // namespace pagestore
