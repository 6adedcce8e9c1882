// The stream and XML forms of persisted objects as bytes and text, for tests that write an object
// out and read it back. Header-only: the test programs that use it link the framework core (memory
// streams) and create the XML classes by class identifier.
#pragma once
#include <gtest/gtest.h>
#include <interfaces/xml/xml_reader.h>
#include <interfaces/xml/xml_serializer.h>
#include <interfaces/xml/xml_writer.h>
#include <platform/bstring.h>
#include <platform/com.h>
#include <platform/com_ptr.h>
#include <platform/stream.h>
#include <zyqcore/memory_stream.h>
#include <zyqcore/stream_io.h>

#include <string>

namespace test_support {

// Everything the stream holds, from its start.
inline std::string StreamContents(IStream* stream) {
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  std::string bytes(static_cast<size_t>(stat.cbSize.QuadPart), '\0');
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  if (!bytes.empty()) {
    EXPECT_EQ(ZyqStreamRead(stream, bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
  }
  return bytes;
}

// A memory stream holding the bytes, positioned at its start.
inline ComPtr<IStream> StreamOf(const std::string& bytes) {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
  if (!bytes.empty()) {
    EXPECT_EQ(ZyqStreamWrite(stream.get(), bytes.data(), static_cast<ULONG>(bytes.size())), S_OK);
  }
  EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
  return stream;
}

// What the serializer is given beyond the object: the root element's name and namespace (the
// object's own and the newest ones for null), the writing flags and the properties.
struct XmlWriteOptions {
  const wchar_t* elementName = nullptr;
  const wchar_t* elementNs = nullptr;
  IXMLFlags* flags = nullptr;
  IPropertySet* properties = nullptr;
};

// The object as an XML document; `result` receives the serializer's answer.
inline std::string WriteXmlText(IUnknown* object, HRESULT* result,
                                const XmlWriteOptions& options = {}) {
  ComPtr<IStream> stream;
  EXPECT_EQ(CreateMemoryStream(stream.put()), S_OK);
  ComPtr<IXMLWriter> writer;
  ComPtr<IXMLSerializer> serializer;
  EXPECT_EQ(CoCreateInstance(CLSID_XMLWriter, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLWriter,
                             writer.put_void()),
            S_OK);
  EXPECT_EQ(CoCreateInstance(CLSID_XMLSerializer, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLSerializer,
                             serializer.put_void()),
            S_OK);
  if (!writer || !serializer) {
    *result = E_FAIL;
    return "";
  }
  EXPECT_EQ(writer->WriteTo(stream.get()), S_OK);
  *result =
      serializer->WriteObject(writer.get(), options.properties, options.flags,
                              BString(options.elementName), BString(options.elementNs), object);
  EXPECT_EQ(writer->Close(), S_OK);
  return StreamContents(stream.get());
}

// The object of a document's root element; answers the first failure.
inline HRESULT ReadXmlText(const std::string& text, ComPtr<IUnknown>* object) {
  ComPtr<IXMLReader> reader;
  ComPtr<IXMLSerializer> serializer;
  HRESULT hr = CoCreateInstance(CLSID_XMLReader, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLReader,
                                reader.put_void());
  if (SUCCEEDED(hr)) {
    hr = CoCreateInstance(CLSID_XMLSerializer, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLSerializer,
                          serializer.put_void());
  }
  if (SUCCEEDED(hr)) hr = reader->ReadFrom(StreamOf(text).get());
  if (FAILED(hr)) return hr;
  return serializer->ReadObject(reader.get(), nullptr, nullptr, object->put());
}

}  // namespace test_support
