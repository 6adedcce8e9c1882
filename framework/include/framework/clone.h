// IClone for a value object that persists itself through IPersistStream: a clone is the object's
// saved image loaded into a new object, assignment loads another object's image into this one, and
// equality compares two images byte for byte (class identifier included). The derived class writes
// only GetClassID, Load, Save and GetSizeMax, and must be creatable by its class identifier.
#pragma once
#include <interfaces/system/clone.h>
#include <platform/stream.h>

#include <platform/com_ptr.h>

#include <framework/unknown.h>

namespace framework {

class ZYQCloneBase : public IPersistStream {
 public:
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }

 protected:
  ZYQCloneBase() = default;
  ~ZYQCloneBase() = default;
  void SetDirty(bool dirty) { dirty_ = dirty ? 1 : 0; }

 private:
  DWORD dirty_ = 0;
};

class ZYQClone : public Unknown, public IClone, public virtual ZYQCloneBase {
 public:
  explicit ZYQClone(IUnknown* outer) : Unknown(outer) {}

  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"ZYQClone"; }

  HRESULT Clone(IClone** clone) override;
  HRESULT Assign(IClone* source) override;
  HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
  HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override;
};

// A copy of an object made by its IClone, asked for I; E_FAIL when it has no IClone or the copy
// does not answer I.
template <class I>
HRESULT CloneAs(IUnknown* object, ComPtr<I>* copy) {
  ComPtr<IClone> original, cloned;
  if (!object || FAILED(object->QueryInterface(IID_IClone, original.put_void())) || !original)
    return E_FAIL;
  HRESULT hr = original->Clone(cloned.put());
  if (FAILED(hr)) return hr;
  if (!cloned || FAILED(cloned->QueryInterface(IidOf<I>(), copy->put_void())) || !*copy)
    return E_FAIL;
  return S_OK;
}

}  // namespace framework
