// What a name of an object class learns from its workspace, or is told: the object class ID and
// the model name, answered without the workspace for the object's life once known, even when the
// name's workspace name changes afterwards.
#pragma once
#include <platform/com_ptr.h>
#include <platform/oleauto.h>
#include <zyqcore/string.h>

#include <functional>

namespace recordkit {

namespace names {

class ClassInfoCache {
 public:
  using Opener = std::function<HRESULT(ComPtr<IUnknown>*)>;

  ClassInfoCache() : modelName_(L"") {}

  // The known ID, else the one the workspace registers the class under (S_FALSE and -1, not
  // remembered, for a class it does not register).
  HRESULT ObjectClassID(const Opener& open, BSTR className, LONG* id);
  // -1 (not registered) and above.
  HRESULT PutObjectClassID(LONG id);
  HRESULT ModelName(const Opener& open, BSTR className, BSTR* name);
  HRESULT PutModelName(BSTR name);

 private:
  bool idKnown_ = false;
  bool modelNameKnown_ = false;
  LONG id_ = -1;
  String modelName_;
};

}  // namespace names

}  // namespace recordkit
