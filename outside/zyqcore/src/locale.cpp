#include <zyqcore/locale.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr LANGID kEnglish = 0x09;
constexpr LANGID kDefaultSublanguage = 0x01;

struct LanguageCode {
  const char* code;
  LANGID id;
};

// ISO 639-1 codes and their primary language identifiers.
constexpr LanguageCode kLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06},
    {"de", 0x07}, {"el", 0x08}, {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C},
    {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12},
    {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
    {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E},
    {"tr", 0x1F}, {"ur", 0x20}, {"id", 0x21}, {"uk", 0x22}, {"be", 0x23}, {"sl", 0x24},
    {"et", 0x25}, {"lv", 0x26}, {"lt", 0x27}, {"fa", 0x29}, {"vi", 0x2A}, {"hy", 0x2B},
    {"eu", 0x2D}, {"mk", 0x2F}, {"af", 0x36}, {"ka", 0x37}, {"hi", 0x39}, {"ms", 0x3E},
    {"kk", 0x3F}, {"sw", 0x41}, {"bn", 0x45}, {"ta", 0x49}, {"gl", 0x56},
};

struct Territory {
  const char* language;
  const char* territory;
  LANGID id;
};

// Sublanguages that differ from the default one, by language and territory.
constexpr Territory kTerritories[] = {
    {"zh", "TW", 0x01}, {"zh", "CN", 0x02}, {"zh", "HK", 0x03}, {"zh", "SG", 0x04},
    {"zh", "MO", 0x05}, {"en", "US", 0x01}, {"en", "GB", 0x02}, {"en", "AU", 0x03},
    {"en", "CA", 0x04}, {"en", "NZ", 0x05}, {"en", "IE", 0x06}, {"en", "ZA", 0x07},
    {"de", "CH", 0x02}, {"de", "AT", 0x03}, {"de", "LU", 0x04}, {"fr", "BE", 0x02},
    {"fr", "CA", 0x03}, {"fr", "CH", 0x04}, {"fr", "LU", 0x05}, {"es", "MX", 0x02},
    {"es", "ES", 0x03}, {"pt", "BR", 0x01}, {"pt", "PT", 0x02}, {"it", "CH", 0x02},
    {"nl", "BE", 0x02}, {"sv", "FI", 0x02}, {"ar", "SA", 0x01}, {"ar", "IQ", 0x02},
    {"ar", "EG", 0x03},
};

std::mutex g_overrideMutex;
bool g_overridden = false;
std::string g_override;

// The locale name that decides: the override, else LC_ALL, LC_MESSAGES and LANG in that order.
std::string CurrentLocaleName() {
  {
    std::lock_guard lock(g_overrideMutex);
    if (g_overridden) return g_override;
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return std::string();
}

// Splits "ll_TT.codeset@modifier" into its lower-case language and upper-case territory.
void SplitLocale(const char* localeName, std::string& language, std::string& territory) {
  language.clear();
  territory.clear();
  if (!localeName) return;
  const char* p = localeName;
  while (*p && *p != '_' && *p != '.' && *p != '@' && *p != '-') {
    language += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
    ++p;
  }
  if (*p == '_' || *p == '-') {
    ++p;
    while (*p && *p != '.' && *p != '@') {
      territory += static_cast<char>(*p >= 'a' && *p <= 'z' ? *p - 'a' + 'A' : *p);
      ++p;
    }
  }
}

}  // namespace

LANGID OVIXLocale::LangIDFromLocaleName(const char* localeName) {
  std::string language, territory;
  SplitLocale(localeName, language, territory);
  for (const auto& entry : kLanguages) {
    if (language == entry.code) return entry.id;
  }
  return kEnglish;
}

LANGID OVIXLocale::CountryIDFromLocaleName(const char* localeName) {
  std::string language, territory;
  SplitLocale(localeName, language, territory);
  for (const auto& entry : kTerritories) {
    if (language == entry.language && territory == entry.territory) return entry.id;
  }
  return kDefaultSublanguage;
}

LANGID OVIXLocale::GetLangID() { return LangIDFromLocaleName(CurrentLocaleName().c_str()); }

LANGID OVIXLocale::GetCountryID() { return CountryIDFromLocaleName(CurrentLocaleName().c_str()); }

HINSTANCE OVIXLocale::LoadLocalizedRes(HINSTANCE module) { return module; }

void OVIXLocale::OverrideLocale(const char* localeName) {
  std::lock_guard lock(g_overrideMutex);
  g_overridden = localeName != nullptr;
  g_override = localeName ? localeName : "";
}
