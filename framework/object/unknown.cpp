#include <framework/unknown.h>

#include <platform/errorinfo.h>

#include <framework/module.h>
#include "object/class_id_impl.h"
#include "object/error_info_impl.h"

namespace framework {

namespace {

// The count an object carries while it is being destroyed: references taken and dropped by
// FinalRelease or a destructor move around it and never bring it back to zero.
constexpr LONG kDestroyingCount = 0x3FFFFFFF;

}  // namespace

Unknown::Unknown(IUnknown* outer) : self_(this), controlling_(outer ? outer : &self_) {
  S_LockServer(1);
}

Unknown::~Unknown() { S_LockServer(0); }

HRESULT Unknown::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown) return AnswerInterface(NonDelegatingUnknown(), object);
  if (riid == IID_ISupportErrorInfo) {
    if (!GetProgID()) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    return TearOff<ISupportErrorInfo>::Create<ErrorInfoImpl>(this, object);
  }
  if (riid == IID_IClassID) return TearOff<IClassID>::Create<ClassIDImpl>(this, object);
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG Unknown::InternalAddRef() {
  return static_cast<ULONG>(__atomic_add_fetch(&refCount_, 1, __ATOMIC_SEQ_CST));
}

ULONG Unknown::InternalRelease() {
  LONG left = __atomic_sub_fetch(&refCount_, 1, __ATOMIC_SEQ_CST);
  if (left == 0) {
    __atomic_store_n(&refCount_, kDestroyingCount, __ATOMIC_SEQ_CST);
    FinalRelease();
    delete this;
  }
  return static_cast<ULONG>(left);
}

HRESULT Unknown::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = GUID_NULL;
  return E_NOTIMPL;
}

}  // namespace framework
