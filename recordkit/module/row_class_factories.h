// The factories of the generic row object under CLSID_Feature, CLSID_Object and CLSID_Row. They
// differ from the generic factory in the state they give each object, in refusing an aggregating
// request for any interface but IUnknown with E_INVALIDARG, and in allocating without throwing.
#pragma once
#include <framework/class_factory.h>

#include "rows/feature.h"

namespace recordkit {

class FeatureObjectRowClassFactory : public framework::ClassFactory<Feature> {
 public:
  explicit FeatureObjectRowClassFactory(ovixObjectState state) : state_(state) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;

 private:
  const ovixObjectState state_;
};

class FeatureClassFactory final : public FeatureObjectRowClassFactory {
 public:
  FeatureClassFactory() : FeatureObjectRowClassFactory(ovixObjectStateFeature) {}
};

class ObjectClassFactory final : public FeatureObjectRowClassFactory {
 public:
  ObjectClassFactory() : FeatureObjectRowClassFactory(ovixObjectStateObject) {}
};

class RowClassFactory final : public FeatureObjectRowClassFactory {
 public:
  RowClassFactory() : FeatureObjectRowClassFactory(ovixObjectStateRow) {}
};

}  // namespace recordkit
