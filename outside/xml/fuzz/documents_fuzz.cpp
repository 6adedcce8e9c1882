// XML documents from arbitrary bytes, read through the XML reader and serializer into the object of
// the root element (of any registered class). Reading answers a code and touches nothing out of
// bounds; an object that reads is written back as a document, which reads as another object, and
// the two objects must write the same document.
#include <ids/xml.h>
#include <interfaces/xml/xml_reader.h>
#include <interfaces/xml/xml_serializer.h>
#include <interfaces/xml/xml_writer.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fuzz_support/registered_classes.h>

namespace {

template <class I>
ComPtr<I> Create(REFCLSID clsid) {
  ComPtr<I> object;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IidOf<I>(), object.put_void())))
    std::abort();
  return object;
}

HRESULT Read(const std::string& text, ComPtr<IUnknown>* object) {
  ComPtr<IXMLReader> reader = Create<IXMLReader>(CLSID_XMLReader);
  ComPtr<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer);
  HRESULT hr = reader->ReadFrom(
      fuzz_support::StreamOf(reinterpret_cast<const uint8_t*>(text.data()), text.size()).get());
  if (FAILED(hr)) return hr;
  return serializer->ReadObject(reader.get(), nullptr, nullptr, object->put());
}

HRESULT Write(IUnknown* object, std::string* text) {
  ComPtr<IStream> stream = fuzz_support::StreamOf(nullptr, 0);
  ComPtr<IXMLWriter> writer = Create<IXMLWriter>(CLSID_XMLWriter);
  ComPtr<IXMLSerializer> serializer = Create<IXMLSerializer>(CLSID_XMLSerializer);
  if (FAILED(writer->WriteTo(stream.get()))) std::abort();
  HRESULT hr =
      serializer->WriteObject(writer.get(), nullptr, nullptr, BString(), BString(), object);
  writer->Close();
  *text = fuzz_support::Contents(stream.get());
  return hr;
}

void Fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "documents_fuzz: %s:\n%s\n", what, text.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_support::RegisterLibraries(
      {"ovix_strataform", "ovix_objects", "ovix_xml", "ovix_geometry", "ovix_recordkit"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  ComPtr<IUnknown> object;
  if (Read(std::string(reinterpret_cast<const char*>(data), size), &object) != S_OK || !object)
    return 0;
  std::string first;
  if (Write(object.get(), &first) != S_OK) Fail("an object read does not write", first);
  ComPtr<IUnknown> again;
  if (Read(first, &again) != S_OK || !again) Fail("a written document does not read", first);
  std::string second;
  if (Write(again.get(), &second) != S_OK || second != first)
    Fail("a document read back writes another document", first + "\n----\n" + second);
  return 0;
}
