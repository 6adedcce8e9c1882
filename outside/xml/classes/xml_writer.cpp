#include "xml_writer.h"

#include <algorithm>

#include <zyqcore/stream_io.h>

#include <platform/guarded.h>

#include "bstr_text.h"
#include <xml/variant_codec.h>
#include "xml_attributes.h"
#include "xml_namespaces.h"

namespace xml {

HRESULT XMLWriter::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IXMLWriter) return AnswerInterface(static_cast<IXMLWriter*>(this), object);
  return framework::Unknown::InternalQueryInterface(riid, object);
}

HRESULT XMLWriter::GetCLSID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = CLSID_XMLWriter;
  return S_OK;
}

HRESULT XMLWriter::Flush() {
  std::string text = writer_->TakeOutput();
  size_t done = 0;
  while (done < text.size()) {
    ULONG chunk = static_cast<ULONG>(std::min<size_t>(text.size() - done, 1u << 30));
    HRESULT hr = ZyqStreamWrite(stream_.get(), text.data() + done, chunk);
    if (FAILED(hr)) return hr;
    done += chunk;
  }
  return S_OK;
}

HRESULT XMLWriter::WriteTo(IStream* stream) {
  return Guarded(
      [&] {
        if (!stream) return E_POINTER;
        writer_ = std::make_unique<XmlDocumentWriter>();
        stream_ = ComPtr<IStream>(stream);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLWriter::StartElement(BSTR localName, BSTR ns, IXMLAttributes* attributes,
                                IXMLNamespaces* declarations, VARIANT_BOOL emptyElement) {
  return Guarded(
      [&] {
        if (!writer_) return E_UNEXPECTED;
        std::vector<XmlAttribute> attributeList;
        HRESULT hr = ReadAttributes(attributes, &attributeList);
        if (FAILED(hr)) return hr;
        std::vector<XmlDocumentWriter::Declaration> declarationList;
        hr = ReadNamespaces(declarations, &declarationList);
        if (FAILED(hr)) return hr;
        hr = writer_->StartElement(Text(localName), Text(ns), attributeList, declarationList,
                                   emptyElement != VARIANT_FALSE);
        return FAILED(hr) ? hr : Flush();
      },
      E_UNEXPECTED);
}

HRESULT XMLWriter::EndElement() {
  return Guarded(
      [&] {
        if (!writer_) return E_UNEXPECTED;
        HRESULT hr = writer_->EndElement();
        return FAILED(hr) ? hr : Flush();
      },
      E_UNEXPECTED);
}

HRESULT XMLWriter::WriteText(VARIANT value) {
  return Guarded(
      [&] {
        if (!writer_) return E_UNEXPECTED;
        variant_codec::TypedText form;
        HRESULT hr = variant_codec::Encode(value, &form);
        if (FAILED(hr)) return hr;
        if (hr == S_FALSE) return DISP_E_TYPEMISMATCH;  // objects have no text form
        hr = writer_->WriteText(form.text);
        return FAILED(hr) ? hr : Flush();
      },
      E_UNEXPECTED);
}

HRESULT XMLWriter::WriteBinary(SAFEARRAY* bytes) {
  if (!bytes) return E_POINTER;
  VARTYPE type = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(bytes, &type)) || type != VT_UI1) return DISP_E_BADVARTYPE;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = bytes;
  return WriteText(value);  // borrowed: not cleared
}

HRESULT XMLWriter::LookupPrefix(BSTR ns, BSTR* prefix) {
  return Guarded(
      [&] {
        if (!prefix) return E_POINTER;
        *prefix = nullptr;
        if (!writer_) return E_UNEXPECTED;
        std::wstring found;
        if (!writer_->LookupPrefix(Text(ns), &found)) return E_FAIL;
        *prefix = NewBstr(found);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLWriter::LookupNamespace(BSTR prefix, BSTR* ns) {
  return Guarded(
      [&] {
        if (!ns) return E_POINTER;
        *ns = nullptr;
        if (!writer_) return E_UNEXPECTED;
        std::wstring found;
        if (!writer_->LookupNamespace(Text(prefix), &found)) return E_FAIL;
        *ns = NewBstr(found);
        return S_OK;
      },
      E_UNEXPECTED);
}

HRESULT XMLWriter::Close() {
  return Guarded(
      [&] {
        if (!writer_) return E_UNEXPECTED;
        HRESULT hr = writer_->Close();
        return FAILED(hr) ? hr : Flush();
      },
      E_UNEXPECTED);
}

}  // namespace xml
