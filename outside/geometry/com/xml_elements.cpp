#include "xml_elements.h"

#include <cstring>

namespace ovix::geometry {
namespace {

void Check(HRESULT hr) {
  if (FAILED(hr)) throw hr;
}

BString Name(const wchar_t* name) {
  BString text(name);
  if (!text.get()) throw E_OUTOFMEMORY;
  return text;
}

// Destroys a SAFEARRAY that the reader handed over.
struct ArrayHolder {
  SAFEARRAY* array = nullptr;
  ~ArrayHolder() {
    if (array) SafeArrayDestroy(array);
  }
};

}  // namespace

void ThrowMalformed() { throw kInvalidData; }

std::wstring WidenLatin1(const std::string& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (unsigned char c : text) wide.push_back(static_cast<wchar_t>(c));
  return wide;
}

std::string NarrowLatin1(const std::wstring& text) {
  std::string narrow;
  narrow.reserve(text.size());
  for (wchar_t c : text) {
    if (c < 0 || c > 0xFF) ThrowMalformed();
    narrow.push_back(static_cast<char>(static_cast<unsigned char>(c)));
  }
  return narrow;
}

void XmlElementWriter::Type(const wchar_t* typeName) {
  Check(data_->put_TypeName(Name(typeName)));
  BString ns;
  Check(data_->get_DocumentNamespace(&ns));
  Check(data_->put_TypeNamespace(ns));
}

void XmlElementWriter::Text(const wchar_t* name, const std::wstring& text) {
  BString value(text.c_str(), static_cast<UINT>(text.size()));
  if (!value.get()) throw E_OUTOFMEMORY;
  Check(data_->AddString(Name(name), value));
}

void XmlElementWriter::Integer(const wchar_t* name, LONG value) {
  Check(data_->AddInteger(Name(name), value));
}
void XmlElementWriter::Double(const wchar_t* name, double value) {
  Check(data_->AddDouble(Name(name), value));
}
void XmlElementWriter::Boolean(const wchar_t* name, bool value) {
  Check(data_->AddBoolean(Name(name), VB(value)));
}

void XmlElementWriter::Bytes(const wchar_t* name, const std::vector<uint8_t>& bytes) {
  ArrayHolder holder;
  holder.array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
  if (!holder.array) throw E_OUTOFMEMORY;
  if (!bytes.empty()) {
    void* target = nullptr;
    Check(SafeArrayAccessData(holder.array, &target));
    std::memcpy(target, bytes.data(), bytes.size());
    SafeArrayUnaccessData(holder.array);
  }
  Check(data_->AddBinary(Name(name), holder.array));
}

void XmlElementWriter::Object(const wchar_t* name, IUnknown* object) {
  Check(data_->AddObject(Name(name), object));
}

bool XmlElementWriter::Flag(const wchar_t* name) {
  VARIANT_BOOL value = VARIANT_FALSE;
  Check(data_->GetFlag(Name(name), &value));
  return value != VARIANT_FALSE;
}

std::optional<LONG> XmlElementReader::Find(const wchar_t* name) {
  LONG index = -1;
  HRESULT hr = data_->Find(Name(name), &index);
  Check(hr);
  if (hr != S_OK || index < 0) return std::nullopt;
  return index;
}

std::optional<std::wstring> XmlElementReader::Text(const wchar_t* name) {
  std::optional<LONG> index = Find(name);
  if (!index) return std::nullopt;
  BString text;
  Check(data_->GetString(*index, &text));
  return std::wstring(text.get() ? text.get() : L"", SysStringLen(text.get()));
}

std::optional<LONG> XmlElementReader::Integer(const wchar_t* name) {
  std::optional<LONG> index = Find(name);
  if (!index) return std::nullopt;
  LONG value = 0;
  Check(data_->GetInteger(*index, &value));
  return value;
}

std::optional<double> XmlElementReader::Double(const wchar_t* name) {
  std::optional<LONG> index = Find(name);
  if (!index) return std::nullopt;
  double value = 0;
  Check(data_->GetDouble(*index, &value));
  return value;
}

std::optional<bool> XmlElementReader::Boolean(const wchar_t* name) {
  std::optional<LONG> index = Find(name);
  if (!index) return std::nullopt;
  VARIANT_BOOL value = VARIANT_FALSE;
  Check(data_->GetBoolean(*index, &value));
  return value != VARIANT_FALSE;
}

std::optional<std::vector<uint8_t>> XmlElementReader::Bytes(const wchar_t* name) {
  std::optional<LONG> index = Find(name);
  if (!index) return std::nullopt;
  ArrayHolder holder;
  Check(data_->GetBinary(*index, &holder.array));
  // A nil element holds no array: the form always writes one, so it is damaged.
  if (!holder.array || SafeArrayGetDim(holder.array) != 1 ||
      SafeArrayGetElemsize(holder.array) != 1)
    ThrowMalformed();
  LONG lower = 0;
  LONG upper = -1;
  Check(SafeArrayGetLBound(holder.array, 1, &lower));
  Check(SafeArrayGetUBound(holder.array, 1, &upper));
  std::vector<uint8_t> bytes;
  if (upper >= lower) {
    bytes.resize(static_cast<size_t>(static_cast<int64_t>(upper) - lower + 1));
    void* source = nullptr;
    Check(SafeArrayAccessData(holder.array, &source));
    std::memcpy(bytes.data(), source, bytes.size());
    SafeArrayUnaccessData(holder.array);
  }
  return bytes;
}

std::optional<ComPtr<IUnknown>> XmlElementReader::Object(const wchar_t* name,
                                                         const wchar_t* typeName) {
  std::optional<LONG> index = Find(name);
  if (!index) return std::nullopt;
  BString ns;
  Check(data_->get_DocumentNamespace(&ns));
  ComPtr<IUnknown> object;
  Check(data_->GetObject(*index, ns, Name(typeName), object.put()));
  return object;
}

LONG XmlElementReader::Count() {
  LONG count = 0;
  Check(data_->get_ElementCount(&count));
  if (count < 0) ThrowMalformed();
  return count;
}

}  // namespace ovix::geometry
