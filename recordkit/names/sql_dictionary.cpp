#include "names/sql_dictionary.h"

#include <recordkitlib/recordkit_util.h>

#include <platform/guarded.h>

#include "fields/schema_support.h"

namespace recordkit {

namespace {

std::wstring WordOf(BSTR word) { return std::wstring(word ? word : L"", SysStringLen(word)); }

HRESULT CopyOut(const std::wstring& text, BSTR* out) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

SQLDictionary::SQLDictionary(IUnknown* outer) : framework::Unknown(outer), name_(L"") {
  LoadReservedWords();
}

HRESULT SQLDictionary::InternalQueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_ISqlKeywordDictionary)
    return AnswerInterface(static_cast<ISqlKeywordDictionary*>(this), object);
  if (riid == IID_ISqlInvalidCharacterDictionary) {
    return AnswerInterface(static_cast<ISqlInvalidCharacterDictionary*>(this), object);
  }
  return framework::Unknown::InternalQueryInterface(riid, object);
}

void SQLDictionary::LoadReservedWords() {
  const wchar_t* const* words = nullptr;
  int32_t count = 0;
  recordkitlib::RecordkitUtil::GetSqlKeywords(&words, &count);
  for (int32_t i = 0; i < count; ++i) words_.insert(words[i]);
}

HRESULT SQLDictionary::put_Name(BSTR name) {
  return Guarded([&] {
    name_ = schema::TextOf(name);
    return S_OK;
  });
}

HRESULT SQLDictionary::get_Count(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(words_.size());
  return S_OK;
}

HRESULT SQLDictionary::Add(BSTR word) {
  if (SysStringLen(word) == 0) return S_FALSE;
  return Guarded([&] {
    words_.insert(WordOf(word));
    return S_OK;
  });
}

HRESULT SQLDictionary::Remove(BSTR word) {
  if (SysStringLen(word) == 0) return S_FALSE;
  return Guarded([&] {
    words_.erase(WordOf(word));
    return S_OK;
  });
}

HRESULT SQLDictionary::Reset() {
  return Guarded([&] {
    words_.clear();
    LoadReservedWords();
    return S_OK;
  });
}

HRESULT SQLDictionary::Empty() {
  words_.clear();
  invalidChars_.clear();
  invalidStartingChars_.clear();
  return S_OK;
}

HRESULT SQLDictionary::FindKeyword(BSTR word, VARIANT_BOOL* found) {
  if (SysStringLen(word) == 0) return E_FAIL;
  if (!found) return E_POINTER;
  return Guarded([&] {
    String upper = schema::TextOf(word);
    upper.MakeUpper();
    *found = schema::AsVariantBool(words_.count(upper.str()) != 0);
    return S_OK;
  });
}

std::wstring SQLDictionary::WithSpace(BSTR characters) {
  std::wstring text = WordOf(characters);
  if (text.find(L' ') == std::wstring::npos) text += L' ';
  return text;
}

HRESULT SQLDictionary::put_InvalidChars(BSTR characters) {
  return Guarded([&] {
    invalidChars_ = WithSpace(characters);
    return S_OK;
  });
}

HRESULT SQLDictionary::get_InvalidChars(BSTR* characters) {
  return CopyOut(invalidChars_, characters);
}

HRESULT SQLDictionary::put_InvalidStartingChars(BSTR characters) {
  return Guarded([&] {
    invalidStartingChars_ = WithSpace(characters);
    return S_OK;
  });
}

HRESULT SQLDictionary::get_InvalidStartingChars(BSTR* characters) {
  return CopyOut(invalidStartingChars_, characters);
}

}  // namespace recordkit
