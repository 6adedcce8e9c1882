// Moving and rotating sets of features: the feature called handles the members of its own class
// (a copy of each shape transformed and stored through the member, then one write of the set by
// the table) and hands the rest to a member of each other class in turn, all inside one
// notification context of the workspace.
#include <interfaces/geodatabase/table_impl.h>
#include <interfaces/geometry/operators.h>
#include <platform/guarded.h>

#include "rows/feature.h"

namespace recordkit {

namespace {

// The set operations under way on this thread and the features they have taken in hand. A class's
// move and rotate messages reach related features, which may move in turn; a feature that an
// operation of the chain moved already ignores further messages, so cyclic composites end.
struct TransformChain {
  int depth = 0;
  std::vector<IUnknown*> transformed;
};
thread_local TransformChain chain;

// Enters one set operation of the chain and leaves it on every way out.
struct ChainLink {
  ChainLink() { ++chain.depth; }
  ~ChainLink() {
    if (--chain.depth == 0) chain.transformed.clear();
  }
  ChainLink(const ChainLink&) = delete;
  ChainLink& operator=(const ChainLink&) = delete;
  // Records the rows taken in hand; rows that an operation of the chain moved already are taken
  // out of `rows` instead. Answers whether any row was taken out.
  bool Admit(ISet* rows) {
    std::vector<ComPtr<IUnknown>> repeated;
    rows->Reset();
    for (;;) {
      ComPtr<IUnknown> member, identity;
      if (rows->Next(member.put()) != S_OK || !member) break;
      member->QueryInterface(IID_IUnknown, identity.put_void());
      bool seen = false;
      for (IUnknown* done : chain.transformed) seen = seen || done == identity.get();
      // Identities only: the features stay alive in the set operation that recorded them.
      if (seen) {
        repeated.push_back(member);
      } else {
        chain.transformed.push_back(identity.get());
      }
    }
    for (const ComPtr<IUnknown>& member : repeated) rows->Remove(member.get());
    rows->Reset();
    return !repeated.empty();
  }
};

}  // namespace

bool Feature::AlreadyTransformed() {
  if (chain.depth == 0) return false;
  ComPtr<IUnknown> identity;
  ControllingUnknown()->QueryInterface(IID_IUnknown, identity.put_void());
  for (IUnknown* seen : chain.transformed) {
    if (seen == identity.get()) return true;
  }
  return false;
}

HRESULT Feature::BeginMoveSet(ISet* features, IPoint*, IDisplayFeedback** feedback) {
  if (!feedback) return E_POINTER;
  *feedback = nullptr;
  if (features) {
    ComPtr<IFeature> self;
    ControllingUnknown()->QueryInterface(IID_IFeature, self.put_void());
    features->Remove(self.get());
  }
  return S_OK;
}

HRESULT Feature::MoveSet(ISet* features, ILine* moveVector) {
  return TransformSet(
      features, [&](ISet* rows) { return MoveGeometry(rows, moveVector); },
      [&](ITableWrite* write, ISet* rows) { return write->WriteMovedRows(rows, moveVector); },
      [&](VARIANT_BOOL created) { return FinishMove(features, moveVector, created); });
}

HRESULT Feature::RotateSet(ISet* features, IPoint* origin, double angle) {
  return TransformSet(
      features, [&](ISet* rows) { return RotateGeometry(rows, origin, angle); },
      [&](ITableWrite* write, ISet* rows) { return write->WriteRotatedRows(rows, origin, angle); },
      [&](VARIANT_BOOL created) { return FinishRotate(features, origin, angle, created); });
}

HRESULT Feature::TransformSet(ISet* features, const std::function<HRESULT(ISet*)>& transform,
                              const std::function<HRESULT(ITableWrite*, ISet*)>& write,
                              const std::function<HRESULT(VARIANT_BOOL)>& finish) {
  if (!table_ || !features) return E_FAIL;
  ChainLink link;
  VARIANT_BOOL created = VARIANT_FALSE;
  if (FAILED(InitGeometryUpdateSetSpatialReference(features, &created))) {
    AbortGeometryUpdate(created);
    return E_FAIL;
  }
  ComPtr<ISet> rows;
  ComPtr<ITableWrite> tableWrite = TableAs<ITableWrite>();
  bool extracted = tableWrite && SUCCEEDED(ExtractRowsForThisClass(features, rows.put(), true));
  LONG left = 0;
  // A set whose rows were all moved already by this chain of messages is not written again.
  const bool repeatOnly =
      extracted && link.Admit(rows.get()) && SUCCEEDED(rows->get_Count(&left)) && left == 0;
  if (!extracted || (!repeatOnly && (FAILED(transform(rows.get())) ||
                                     FAILED(write(tableWrite.get(), rows.get()))))) {
    AbortGeometryUpdate(created);
    return E_FAIL;
  }
  return FAILED(finish(created)) ? E_FAIL : S_OK;
}

HRESULT Feature::FinishMove(ISet* rest, ILine* moveVector, VARIANT_BOOL created) {
  return FinishSet(
      rest, [&](IFeatureEdit* edit) { return edit->MoveSet(rest, moveVector); }, created);
}

HRESULT Feature::FinishRotate(ISet* rest, IPoint* origin, double angle, VARIANT_BOOL created) {
  return FinishSet(
      rest, [&](IFeatureEdit* edit) { return edit->RotateSet(rest, origin, angle); }, created);
}

HRESULT Feature::FinishSet(ISet* rest, const std::function<HRESULT(IFeatureEdit*)>& step,
                           VARIANT_BOOL created) {
  return Guarded([&] {
    // A nested failure is remembered, so that a partly moved set is never reported as moved; the
    // walk goes on so that the other classes are handled, and the context is closed all the same.
    bool failed = false;
    if (rest) {
      // Each nested call takes its class's members out of the set, so the walk restarts from the
      // first member left; a member whose call takes nothing out is passed over.
      std::vector<ComPtr<IUnknown>> visited;
      for (;;) {
        rest->Reset();
        ComPtr<IUnknown> member;
        bool found = false;
        while (rest->Next(member.put()) == S_OK && member) {
          bool seen = false;
          for (const ComPtr<IUnknown>& v : visited) seen = seen || v.get() == member.get();
          if (!seen) {
            found = true;
            break;
          }
        }
        if (!found) break;
        visited.push_back(member);
        ComPtr<IFeatureEdit> edit;
        member->QueryInterface(IID_IFeatureEdit, edit.put_void());
        if (edit && FAILED(step(edit.get()))) failed = true;
      }
      rest->Reset();
    }
    if (created && FAILED(ClearNotificationContext())) return E_FAIL;
    return failed ? E_FAIL : S_OK;
  });
}

HRESULT Feature::MoveGeometry(ISet* rows, ILine* moveVector) {
  return TransformShapes(
      rows, [&](ITransform2D* shape) { return shape->MoveVector(moveVector); }, false);
}

HRESULT Feature::RotateGeometry(ISet* rows, IPoint* origin, double angle) {
  return TransformShapes(
      rows, [&](ITransform2D* shape) { return shape->Rotate(origin, angle); }, true);
}

HRESULT Feature::TransformShapes(ISet* rows, const std::function<HRESULT(ITransform2D*)>& transform,
                                 bool markAfterStore) {
  if (!rows || FAILED(rows->Reset())) return E_FAIL;
  // The class's invalid area, when it keeps one, gets each shape where it was and where it goes.
  ComPtr<IInvalidArea> invalidArea;
  get_InvalidArea(invalidArea.put());
  for (;;) {
    ComPtr<IUnknown> member;
    if (rows->Next(member.put()) != S_OK || !member) break;
    ComPtr<IFeature> feature;
    member->QueryInterface(IID_IFeature, feature.put_void());
    if (!feature) continue;
    ComPtr<IGeometry> copy;
    HRESULT hr = feature->get_ShapeCopy(copy.put());
    if (FAILED(hr)) return hr;
    if (!copy) continue;
    ComPtr<ITransform2D> transformable;
    if (FAILED(hr = copy->QueryInterface(IID_ITransform2D, transformable.put_void()))) return hr;
    if (invalidArea) invalidArea->Add(copy.get());
    if (FAILED(hr = transform(transformable.get()))) return hr;
    if (invalidArea && !markAfterStore) invalidArea->Add(copy.get());
    if (FAILED(hr = feature->putref_Shape(copy.get()))) return hr;
    if (invalidArea && markAfterStore) invalidArea->Add(copy.get());
  }
  rows->Reset();
  return S_OK;
}

}  // namespace recordkit
