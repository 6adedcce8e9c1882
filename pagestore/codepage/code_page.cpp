// How a converter knows its code page: numbers, kinds, names, language-driver ids, the registry
// default, the system's code pages and the table files of the code pages the system lacks.
#include <pagestore/code_page.h>

#include <cstdio>
#include <cwchar>
#include <cwctype>

#include <pagestore/file_io.h>
#include <platform/module.h>
#include <platform/text.h>
#include <zyqcore/locale.h>
#include <zyqcore/reg_key.h>
#include <zyqcore/sxs.h>

namespace pagestore {

namespace {

// dBASE language-driver id to code page, used when "dbasecpg.txt" is missing.
constexpr struct {
  unsigned char id;
  unsigned long codePage;
} kDBase2Cpg[] = {
    {0x08, 865},  {0x09, 437}, {0x0A, 850}, {0x0B, 437}, {0x0D, 437}, {0x0E, 850}, {0x0F, 437},
    {0x10, 850},  {0x11, 437}, {0x12, 850}, {0x13, 932}, {0x14, 850}, {0x15, 437}, {0x16, 850},
    {0x17, 865},  {0x18, 437}, {0x19, 437}, {0x1A, 850}, {0x1B, 437}, {0x1C, 863}, {0x1D, 850},
    {0x1F, 852},  {0x20, 867}, {0x22, 852}, {0x23, 852}, {0x24, 860}, {0x25, 850}, {0x26, 866},
    {0x37, 850},  {0x40, 852}, {0x4D, 936}, {0x4E, 949}, {0x4F, 950}, {0x50, 874}, {0x58, 1252},
    {0x59, 1252}, {0x86, 737}, {0x87, 852}, {0x88, 857},
};

// Language id x 1,000,000 + code page to language-driver id, used when "cpgdbase.txt" is missing;
// a later row with the same key replaces an earlier one.
constexpr struct {
  unsigned long key;
  unsigned char id;
} kCpg2DBase[] = {
    {15000865, 0x08}, {6000865, 0x08},  {19000437, 0x09}, {19000850, 0x0A}, {11000437, 0x0B},
    {12000437, 0x0D}, {12000850, 0x0E}, {7000437, 0x0F},  {7000850, 0x10},  {16000437, 0x11},
    {16000850, 0x12}, {17000932, 0x13}, {10000850, 0x14}, {29000437, 0x15}, {29000850, 0x16},
    {20000865, 0x17}, {10000437, 0x18}, {9000850, 0x1A},  {9000437, 0x1B},  {12000863, 0x1C},
    {12000850, 0x1D}, {5000852, 0x1F},  {27000852, 0x1F}, {5000867, 0x20},  {14000852, 0x22},
    {21000852, 0x23}, {22000860, 0x24}, {22000850, 0x25}, {25000866, 0x26}, {9000850, 0x37},
    {24000852, 0x40}, {4000936, 0x4D},  {18000949, 0x4E}, {4000950, 0x4F},  {874, 0x50},
    {10001252, 0x59}, {8000737, 0x86},  {36000852, 0x87}, {31000857, 0x88},
};

// The system's ANSI and OEM code pages by the user's primary language.
struct SystemCodePages {
  uint32_t ansi;
  uint32_t oem;
};

SystemCodePages SystemPages() {
  const LANGID lang = OVIXLocale::GetLangID();
  switch (lang) {
    case 0x04: {
      const LANGID country = OVIXLocale::GetCountryID();
      if (country == 2 || country == 4) return {936, 936};
      return {950, 950};
    }
    case 0x11: return {932, 932};
    case 0x12: return {949, 949};
    case 0x1E: return {874, 874};
    case 0x2A: return {1258, 1258};
    case 0x19:
    case 0x22:
    case 0x23:
    case 0x02: return {1251, 866};
    case 0x05:
    case 0x15:
    case 0x0E:
    case 0x1B:
    case 0x24:
    case 0x1A:
    case 0x18: return {1250, 852};
    case 0x08: return {1253, 737};
    case 0x1F: return {1254, 857};
    case 0x0D: return {1255, 862};
    case 0x01: return {1256, 720};
    case 0x25:
    case 0x26:
    case 0x27: return {1257, 775};
    case 0x09: return {1252, 437};
    default: return {1252, 850};
  }
}

}  // namespace

CodePage::CodePage() {
  Clear();
  Initialize();
}

CodePage::CodePage(const String& name) {
  Clear();
  if (!SetCodePage(name)) Initialize();
}

CodePage::CodePage(unsigned char languageDriver) {
  Clear();
  if (!SetCodePage(languageDriver)) Initialize();
}

CodePage::CodePage(ovixCodePageEnum kind) {
  Clear();
  if (!SetCodePage(kind)) Initialize();
}

CodePage::CodePage(unsigned long number) {
  Clear();
  if (!SetCodePage(number)) Initialize();
}

CodePage::~CodePage() = default;

void CodePage::Clear() {
  dbase2cpg_.reset();
  cpg2dbase_.reset();
  DropTables();
  arabicMajor_ = 0;
}

void CodePage::DropTables() {
  upperHalf_.reset();
  reverse_.reset();
  toWindows_.reset();
  fromWindows_.reset();
  arabicIndex_.reset();
}

void CodePage::Initialize() {
  number_ = GetDefaultCP();
  kind_ = FindCodePageType(number_);
  LoadMatchTables();
}

void CodePage::Select(uint32_t number) {
  number_ = number;
  kind_ = FindCodePageType(number);
  LoadMatchTables();
}

bool CodePage::SetCodePage(const String& name) {
  const uint32_t number = FindCodePageId(name);
  if (number == 0) return false;
  if (number != number_) Select(number);
  return true;
}

bool CodePage::SetCodePage(unsigned long number) {
  if (number == 0 || number > UINT32_MAX) return false;
  if (number != number_) Select(static_cast<uint32_t>(number));
  return true;
}

bool CodePage::SetCodePage(unsigned char languageDriver) {
  uint32_t number;
  if (languageDriver == 0) {
    number = GetDefaultCP();
  } else if (languageDriver == 0x57) {
    number = GetAnsiCP();
  } else {
    if (!dbase2cpg_) LoadDBase2CPG();
    unsigned long found = 0;
    if (!dbase2cpg_->Lookup(languageDriver, found) || found == 0 || found > UINT32_MAX)
      return false;
    number = static_cast<uint32_t>(found);
  }
  if (number != number_) Select(number);
  return true;
}

bool CodePage::SetCodePage(ovixCodePageEnum kind) {
  if (kind == kind_ && kind != ovixCodePageDefault) return true;
  switch (kind) {
    case ovixCodePageDefault:
      number_ = GetDefaultCP();
      kind_ = FindCodePageType(number_);
      break;
    case ovixCodePageOEM:
      number_ = GetOemCP();
      kind_ = kind;
      break;
    case ovixCodePageANSI:
      number_ = GetAnsiCP();
      kind_ = kind;
      break;
    case ovixCodePageISO:
      number_ = GetIsoCP();
      kind_ = kind;
      break;
    case ovixCodePageUTF8:
      number_ = 65001;
      kind_ = kind;
      break;
    default: return false;
  }
  LoadMatchTables();
  return true;
}

CodePage::ovixCodePageEnum CodePage::FindCodePageType(uint32_t number) {
  if (number > 88590) return ovixCodePageISO;
  if (number == 65001) return ovixCodePageUTF8;
  if (number >= 1250) return ovixCodePageANSI;
  if (number >= 1) return ovixCodePageOEM;
  return ovixCodePageDefault;
}

uint32_t CodePage::FindCodePageId(const String& name) const {
  const std::wstring& text = name.str();
  uint64_t value = 0;
  int digits = 0;
  for (wchar_t c : text) {
    if (c >= L'0' && c <= L'9' && digits < 11) {
      value = value * 10 + static_cast<uint64_t>(c - L'0');
      ++digits;
    }
  }
  if (digits > 0 && value >= 437 && value <= 885950) return static_cast<uint32_t>(value);
  std::wstring upper = text;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  const struct {
    const wchar_t* word;
    int which;  // 0 fixed number, 1 OEM, 2 ANSI, 3 ISO
    uint32_t number;
  } words[] = {{L"BIG5", 0, 950}, {L"SJIS", 0, 932},   {L"ALARABI", 0, 448},
               {L"OEM", 1, 0},    {L"ANSI", 2, 0},     {L"EUC", 3, 0},
               {L"ISO", 3, 0},    {L"UTF8", 0, 65001}, {L"UTF-8", 0, 65001}};
  for (const auto& w : words) {
    if (upper.find(w.word) == std::wstring::npos) continue;
    switch (w.which) {
      case 1: return GetOemCP();
      case 2: return GetAnsiCP();
      case 3: return GetIsoCP();
      default: return w.number;
    }
  }
  return 0;
}

String CodePage::GetCodePageName() const {
  String name;
  switch (kind_) {
    case ovixCodePageANSI: name.Format(L"ANSI %d", static_cast<int>(number_)); break;
    case ovixCodePageOEM:
      if (number_ == 448)
        name = L"ALARABI";
      else if (number_ == 449)
        name = L"ASMO 449";
      else
        name.Format(L"OEM %d", static_cast<int>(number_));
      break;
    case ovixCodePageISO:
      if (IsFarEast())
        name = L"EUC";
      else
        name.Format(L"ISO %d", static_cast<int>(number_));
      break;
    case ovixCodePageUTF8: name = L"UTF-8"; break;
    default: name.Format(L"Default %d", static_cast<int>(number_)); break;
  }
  return name;
}

bool CodePage::IsFarEast() {
  const LANGID lang = OVIXLocale::GetLangID();
  return lang == 0x04 || lang == 0x11 || lang == 0x12;
}

uint32_t CodePage::GetOemCP() { return SystemPages().oem; }
uint32_t CodePage::GetAnsiCP() { return SystemPages().ansi; }

uint32_t CodePage::GetIsoCP() {
  const uint32_t ansi = GetAnsiCP();
  switch (ansi) {
    case 1252: return OVIXLocale::GetLangID() == 0x09 ? 88591 : 885915;
    case 1250: return 88592;
    case 1251: return 88595;
    case 1253: return 88597;
    case 1254: return 88593;
    case 1255: return 88598;
    case 1256: return 88596;
    case 1257: return 885913;
    case 874: return 885911;
    case 932: return 885932;
    case 950: return 885950;
    default: return ansi;
  }
}

uint32_t CodePage::GetDefaultCP() const {
  CRegKey key;
  if (key.Open(HKEY_CURRENT_USER, L"SOFTWARE\\OVIX\\Common\\CodePage", 0x20019) == ERROR_SUCCESS) {
    wchar_t value[48 / sizeof(wchar_t)] = {};
    DWORD bytes = 48;
    if (key.QueryValue(value, L"dbfDefault", &bytes) == ERROR_SUCCESS) {
      const uint32_t number = FindCodePageId(String(value));
      if (number != 0) return number;
    }
  }
  return GetAnsiCP();
}

bool CodePage::GetDefaultPath(wchar_t* buffer, int size) {
  if (!buffer || size <= 0) return false;
  buffer[0] = L'\0';
  const std::wstring suffix = L"/locale/codepage";
  std::wstring folder = OVIXSxS::GetCurrentInstallDir().str();
  if (folder.empty() || folder.size() >= static_cast<size_t>(size)) {
    // Two levels above the library file: <root>/lib/libovix_pagestore.so gives <root>.
    wchar_t module[4096];
    const DWORD n = GetModuleFileNameW(
        GetModuleFromAddress(reinterpret_cast<const void*>(&CodePage::GetDefaultPath)), module,
        4096);
    if (n == 0 || n >= 4096) return false;
    folder.assign(module, n);
    for (int i = 0; i < 2; ++i) {
      const size_t slash = folder.find_last_of(L'/');
      folder = slash == std::wstring::npos ? std::wstring() : folder.substr(0, slash);
    }
  }
  folder += suffix;
  if (folder.size() >= static_cast<size_t>(size)) return false;
  std::wcsncpy(buffer, folder.c_str(), static_cast<size_t>(size));
  return true;
}

namespace {

FILE* OpenTableFile(const wchar_t* name) {
  wchar_t folder[4096];
  if (!CodePage::GetDefaultPath(folder, 4096)) return nullptr;
  std::wstring path = std::wstring(folder) + L"/" + name;
  return std::fopen(pagestore::ToMultibyte(path).c_str(), "r");
}

}  // namespace

int CodePage::LoadDBase2CPG() {
  if (!dbase2cpg_)
    dbase2cpg_ =
        std::make_unique<Hash<unsigned char, unsigned char, unsigned long, unsigned long>>(17);
  if (FILE* f = OpenTableFile(L"dbasecpg.txt")) {
    unsigned short id;
    unsigned long number;
    while (std::fscanf(f, "%hu %lu", &id, &number) == 2)
      dbase2cpg_->SetAt(static_cast<unsigned char>(id), number);
    std::fclose(f);
  } else {
    for (const auto& row : kDBase2Cpg) dbase2cpg_->SetAt(row.id, row.codePage);
  }
  return static_cast<int>(dbase2cpg_->GetCount());
}

int CodePage::LoadCPG2DBase() {
  if (!cpg2dbase_)
    cpg2dbase_ =
        std::make_unique<Hash<unsigned long, unsigned long, unsigned char, unsigned char>>(17);
  if (FILE* f = OpenTableFile(L"cpgdbase.txt")) {
    unsigned long key;
    unsigned short id;
    while (std::fscanf(f, "%lu %hu", &key, &id) == 2)
      cpg2dbase_->SetAt(key, static_cast<unsigned char>(id));
    std::fclose(f);
  } else {
    for (const auto& row : kCpg2DBase) cpg2dbase_->SetAt(row.key, row.id);
  }
  return static_cast<int>(cpg2dbase_->GetCount());
}

unsigned char CodePage::GetDBaseLDId() {
  if (!cpg2dbase_) LoadCPG2DBase();
  const unsigned long key =
      static_cast<unsigned long>(OVIXLocale::GetLangID()) * 1000000ul + number_;
  unsigned char id = 0;
  if (cpg2dbase_->Lookup(key, id)) return id;
  return kind_ == ovixCodePageANSI ? 0x57 : 0;
}

void CodePage::LoadMatchTables() {
  DropTables();
  if (IsFarEast() || kind_ == ovixCodePageUTF8 || kind_ == ovixCodePageDefault ||
      number_ == 88591 || number_ > 885920 ||
      (kind_ == ovixCodePageANSI && number_ == GetAnsiCP()) ||
      (kind_ == ovixCodePageOEM && number_ == GetOemCP()))
    return;
  wchar_t folder[4096];
  const bool haveFolder = GetDefaultPath(folder, 4096);
  if (number_ == 448 || number_ == 449) {
    init_arab7(haveFolder ? std::wstring(folder) +
                                (number_ == 448 ? L"/alarabi7index.txt" : L"/arabic7index.txt")
                          : std::wstring());
    return;
  }
  // Entries the file does not give come from the system's converter for the code page when it
  // has one, so that a missing table file loses no text; U+FFFD otherwise.
  auto table = std::make_unique<uint16_t[]>(128);
  for (int b = 0x80; b <= 0xFF; ++b) {
    const char source[2] = {static_cast<char>(b), 0};
    wchar_t wide[2] = {0, 0};
    const bool known =
        SystemToWide(number_, source, 1, wide, 2) && wide[0] != 0 && wide[0] <= 0xFFFF;
    table[b - 0x80] = known ? static_cast<uint16_t>(wide[0]) : 0xFFFD;
  }
  if (haveFolder) {
    wchar_t name[32];
    std::swprintf(name, 32, L"%s%d.txt", L"/", static_cast<int>(number_));
    const std::wstring path = std::wstring(folder) + name;
    if (FILE* f = std::fopen(pagestore::ToMultibyte(path).c_str(), "r")) {
      unsigned short byte;
      unsigned long wide;
      while (std::fscanf(f, "%hx %lx", &byte, &wide) == 2) {
        const unsigned b = byte & 0xFF;
        if (b >= 0x80) table[b - 0x80] = static_cast<uint16_t>(wide & 0xFFFF);
      }
      std::fclose(f);
    }
  }
  reverse_ = std::make_unique<Hash<uint16_t, uint16_t, unsigned char, unsigned char>>(17);
  for (int b = 0x80; b <= 0xFF; ++b)
    reverse_->SetAt(table[b - 0x80], static_cast<unsigned char>(b));
  upperHalf_ = std::move(table);
}

void CodePage::init_arab7(const std::wstring& indexPath) {
  if (!toWindows_) toWindows_ = std::make_unique<unsigned char[]>(256);
  if (!fromWindows_) fromWindows_ = std::make_unique<unsigned char[]>(256);
  if (!arabicIndex_) arabicIndex_ = std::make_unique<unsigned char[]>(64);
  // Index entries the file does not give are 0: their bytes convert to nothing.
  std::fill_n(arabicIndex_.get(), 64, 0);
  if (!indexPath.empty()) {
    if (FILE* f = std::fopen(pagestore::ToMultibyte(indexPath).c_str(), "r")) {
      int value;
      for (int i = 0; i < 64 && std::fscanf(f, "%d", &value) == 1; ++i)
        arabicIndex_[i] = static_cast<unsigned char>(value);
      std::fclose(f);
    }
  }
  for (int i = 0; i < 256; ++i) toWindows_[i] = fromWindows_[i] = static_cast<unsigned char>(i);
  for (int i = 0; i < 64; ++i) {
    toWindows_[0x40 + i] = arabicIndex_[i];
    if (arabicIndex_[i] != 0) fromWindows_[arabicIndex_[i]] = static_cast<unsigned char>(0x40 + i);
  }
}

}  // namespace pagestore
