// SQLDictionary: the SQL reserved words of a target database and the characters that its names
// may not hold or start with. Words are held as given and looked up in upper case, so word lists
// are supplied in upper case.
#pragma once
#include <interfaces/geodatabase/name_checking.h>
#include <zyqcore/string.h>

#include <set>
#include <string>

#include <framework/unknown.h>

namespace recordkit {

class SQLDictionary final : public framework::Unknown,
                            public ISqlKeywordDictionary,
                            public ISqlInvalidCharacterDictionary {
 public:
  // The characters that no name may hold after its first, and those no name may start with.
  static constexpr const wchar_t* kDefaultInvalidChars = L"`~@#$%^&*()-+=|\\,<>?/{}.!'[]:; ";
  static constexpr const wchar_t* kDefaultInvalidStartingChars =
      L"`~@#$%^&*()-+=|\\,<>?/{}.!'[]:;_0123456789";

  explicit SQLDictionary(IUnknown* outer);

  OVIX_DELEGATING_UNKNOWN
  HRESULT InternalQueryInterface(REFIID riid, void** object) override;
  const wchar_t* GetClassNameW() override { return L"SQLctionary"; }

  HRESULT put_Name(BSTR name) override;
  HRESULT get_Count(LONG* count) override;
  HRESULT Add(BSTR word) override;
  HRESULT Remove(BSTR word) override;
  HRESULT Reset() override;
  HRESULT Empty() override;
  HRESULT FindKeyword(BSTR word, VARIANT_BOOL* found) override;

  HRESULT put_InvalidChars(BSTR characters) override;
  HRESULT get_InvalidChars(BSTR* characters) override;
  HRESULT put_InvalidStartingChars(BSTR characters) override;
  HRESULT get_InvalidStartingChars(BSTR* characters) override;

 private:
  void LoadReservedWords();
  static std::wstring WithSpace(BSTR characters);

  std::set<std::wstring> words_;
  String name_;
  std::wstring invalidChars_ = kDefaultInvalidChars;
  std::wstring invalidStartingChars_ = kDefaultInvalidStartingChars;
};

}  // namespace recordkit
