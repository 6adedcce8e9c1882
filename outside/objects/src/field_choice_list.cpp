#include "field_choice_list.h"

#include <cwchar>

#include <interfaces/objects/gp_coded_values.h>
#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>

#include "gp_coded_value_domain.h"

namespace objects {

namespace {

// Whether a text may be offered under the domain: any text without a coded-value domain, else
// only one of its codes.
bool Allowed(IGPCodedValues* codes, BSTR text) {
  if (!codes) return true;
  LONG count = 0;
  if (FAILED(codes->get_CodeCount(&count))) return false;
  for (LONG i = 0; i < count; ++i) {
    VARIANT code;
    VariantInit(&code);
    HRESULT hr = codes->get_Code(i, &code);
    bool same = SUCCEEDED(hr) && code.vt == VT_BSTR &&
                SysStringLen(code.bstrVal) == SysStringLen(text) &&
                std::wmemcmp(code.bstrVal, text, SysStringLen(text)) == 0;
    VariantClear(&code);
    if (same) return true;
  }
  return false;
}

}  // namespace

HRESULT FieldChoiceList::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IGPChoiceList) return AnswerInterface(static_cast<IGPChoiceList*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT FieldChoiceList::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_FieldChoiceList;
  return S_OK;
}

HRESULT FieldChoiceList::MakeChoiceList(IArray* values, IGPDomain* domain,
                                        IGPCodedValueDomain** choices) {
  if (!choices) return E_POINTER;
  *choices = nullptr;
  return Guarded([&] {
    ComPtr<IGPCodedValues> allowed = QueryAs<IGPCodedValues>(domain);
    auto* made = new GPCodedValueDomain(nullptr);
    // The new object's own reference is handed over to the holder.
    ComPtr<IGPCodedValueDomain> result = ComPtr<IGPCodedValueDomain>::Adopt(made);
    LONG count = 0;
    if (values) {
      HRESULT hr = values->get_Count(&count);
      if (FAILED(hr)) return hr;
    }
    for (LONG i = 0; i < count; ++i) {
      ComPtr<IUnknown> entry;
      HRESULT hr = values->get_Element(i, entry.put());
      if (FAILED(hr)) return hr;
      if (!entry) continue;
      ComPtr<IGPValue> value = QueryAs<IGPValue>(entry.get());
      if (!value) return E_INVALIDARG;
      BString text;
      if (FAILED(value->GetAsText(&text)) || !text.get()) return E_INVALIDARG;
      if (Allowed(allowed.get(), text)) made->Add(text);
    }
    *choices = result.detach();
    return S_OK;
  });
}

}  // namespace objects
