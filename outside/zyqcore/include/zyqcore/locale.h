// The user's language and the localized resource module of a library.
#pragma once
#include <platform/module.h>
#include <zyqcore/api.h>

class ZYQ_API OVIXLocale {
 public:
  // The primary language identifier of the user's locale (LC_ALL, LC_MESSAGES, then LANG):
  // 0x09 English, 0x04 Chinese, 0x11 Japanese, 0x12 Korean, 0x07 German, 0x0C French ...;
  // English for an unset, "C" or "POSIX" locale and for languages without an identifier here.
  static LANGID GetLangID();
  // The sublanguage identifier of the user's locale from its territory (zh_CN 2, zh_SG 4,
  // zh_TW 1, en_US 1, en_GB 2 ...); 1, the default sublanguage, when unknown.
  static LANGID GetCountryID();
  // The module that holds the library's localized texts. The texts are compiled into each library,
  // so this is the library's own module.
  static HINSTANCE LoadLocalizedRes(HINSTANCE module);

  // Makes GetLangID and GetCountryID read this locale name (as "ja_JP.UTF-8") in place of the
  // environment; null returns to the environment. For tests.
  static void OverrideLocale(const char* localeName);
  // The identifiers of a locale name as the functions above map it.
  static LANGID LangIDFromLocaleName(const char* localeName);
  static LANGID CountryIDFromLocaleName(const char* localeName);
};
