// Stand-ins for the element classes of the persistent collections until their subsystems build
// them: each answers its element interface and persists itself, by class identifier in streams and
// as an object of its own XML type. A stand-in holds no data yet, so its stream form is empty.
//
// Traits give the element interface, the class identifier, the XML type name, and whether the type
// is written in the namespace of the document being written (else in the geodatabase namespace).
#pragma once
#include <ids/geodatabase/xml_filter_def.h>
#include <interfaces/geodatabase/attachments.h>
#include <interfaces/geodatabase/filters.h>
#include <interfaces/geodatabase/records.h>
#include <interfaces/geodatabase/workspace.h>
#include <interfaces/xml/xml_serialize.h>
#include <interfaces/xml/xml_serialize_data.h>
#include <platform/bstring.h>
#include <platform/stream.h>
#include <zyqcore/xml_namespace.h>

#include <framework/unknown.h>

namespace recordkit {

template <class Traits>
class PersistentElementPlaceholder final : public framework::Unknown,
                                           public Traits::Element,
                                           public IPersistStream,
                                           public IXMLSerialize {
 public:
  explicit PersistentElementPlaceholder(IUnknown* outer) : framework::Unknown(outer) {}

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IidOf<typename Traits::Element>()) {
      return AnswerInterface(static_cast<typename Traits::Element*>(this), object);
    }
    if (riid == IID_IPersistStream || riid == IID_IPersist) {
      return AnswerInterface(static_cast<IPersistStream*>(this), object);
    }
    if (riid == IID_IXMLSerialize)
      return AnswerInterface(static_cast<IXMLSerialize*>(this), object);
    return framework::Unknown::InternalQueryInterface(riid, object);
  }
  HRESULT GetCLSID(CLSID* clsid) override { return GetClassID(clsid); }

  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = Traits::kClassId;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(IStream* stream) override { return stream ? S_OK : E_POINTER; }
  HRESULT Save(IStream* stream, BOOL) override { return stream ? S_OK : E_POINTER; }
  HRESULT GetSizeMax(ULARGE_INTEGER* size) override {
    if (!size) return E_POINTER;
    size->QuadPart = 0;
    return S_OK;
  }

  HRESULT Serialize(IXMLSerializeData* data) override {
    if (!data) return E_POINTER;
    BString ns;
    if (!Traits::kDocumentNamespace || FAILED(data->get_DocumentNamespace(&ns)) || ns.empty()) {
      ns = BString(c_xml_ns_ovix);
    }
    HRESULT hr = data->put_TypeName(BString(Traits::kTypeName));
    if (SUCCEEDED(hr)) hr = data->put_TypeNamespace(ns);
    return hr;
  }
  HRESULT Deserialize(IXMLSerializeData* data) override { return data ? S_OK : E_POINTER; }
};

struct XMLFilterDefTraits {
  using Element = IFilterDef;
  static constexpr const CLSID& kClassId = CLSID_XMLFilterDef;
  static constexpr const wchar_t* kTypeName = L"XMLFilterDef";
  static constexpr bool kDocumentNamespace = false;
};
struct RecordTraits {
  using Element = IRecord;
  static constexpr const CLSID& kClassId = CLSID_Record;
  static constexpr const wchar_t* kTypeName = L"Record";
  static constexpr bool kDocumentNamespace = false;
};

}  // namespace recordkit
