// CodePage: the converter between the 8-bit and multibyte text of table files and wide text. It
// knows its code page number and kind, finds them from a name, a dBASE language-driver id, the
// registry default or the system, and converts through the system, an upper-half table, the 7-bit
// Arabic shift encoding, the far-east EUC encodings or UTF-8.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include <pagestore/code_page_hash.h>
#include <platform/api.h>
#include <zyqcore/string.h>

namespace pagestore {

class OVIX_EXPORT CodePage {
 public:
  enum ovixCodePageEnum {
    ovixCodePageDefault = 0,
    ovixCodePageOEM = 1,
    ovixCodePageANSI = 2,
    ovixCodePageISO = 3,
    ovixCodePageUTF8 = 4,
  };

  CodePage();
  explicit CodePage(const String& name);
  explicit CodePage(unsigned char languageDriver);
  explicit CodePage(ovixCodePageEnum kind);
  explicit CodePage(unsigned long number);
  ~CodePage();
  CodePage(const CodePage&) = delete;
  CodePage& operator=(const CodePage&) = delete;

  void Initialize();
  bool SetCodePage(const String& name);
  bool SetCodePage(unsigned long number);
  bool SetCodePage(unsigned char languageDriver);
  bool SetCodePage(ovixCodePageEnum kind);

  uint32_t GetCodePageId() const { return number_; }
  ovixCodePageEnum GetCodePageType() const { return kind_; }
  String GetCodePageName() const;
  uint32_t FindCodePageId(const String& name) const;
  static ovixCodePageEnum FindCodePageType(uint32_t number);
  unsigned char GetDBaseLDId();
  static bool IsFarEast();

  // The system's code pages, from the user's language and territory.
  static uint32_t GetOemCP();
  static uint32_t GetAnsiCP();
  static uint32_t GetIsoCP();
  uint32_t GetDefaultCP() const;
  // The folder of the code page table files; false when it does not fit the buffer.
  static bool GetDefaultPath(wchar_t* buffer, int size);

  int LoadDBase2CPG();
  int LoadCPG2DBase();
  void LoadMatchTables();
  void init_arab7(const std::wstring& indexPath);
  void Set_Arabic_Major() { arabicMajor_ = 1; }
  void Set_Latin_Major() { arabicMajor_ = 0; }
  bool HasUpperHalfTable() const { return upperHalf_ != nullptr; }

  // Bytes (ending with a zero byte) to wide text of at most `size` characters with the zero.
  bool Source2Native(const char* source, wchar_t* destination, int size);
  // Wide text to bytes of at most `size` bytes with the zero.
  bool Native2Source(const wchar_t* source, char* destination, int size);
  int GetByteLength(const wchar_t* text);

  bool Ansi2CharBuff(const char* source, wchar_t* destination, int size);
  bool Oem2CharBuff(const char* source, wchar_t* destination, int size);
  bool Iso2CharBuff(const char* source, wchar_t* destination, int size);
  static bool Utf82CharBuff(const char* source, wchar_t* destination, int size);
  void Src2Ntv8Bit(const char* source, wchar_t* destination, int size);
  bool Char2AnsiBuff(const wchar_t* source, char* destination, int size);
  bool Char2OemBuff(const wchar_t* source, char* destination, int size);
  bool Char2IsoBuff(const wchar_t* source, char* destination, int size);
  static bool Char2Utf8Buff(const wchar_t* source, char* destination, int size);
  void Ntv2Src8Bit(const wchar_t* source, char* destination, int size);

  void From_Arab7_To_Wincode(const unsigned char* source, unsigned char* destination, int size);
  void From_Wincode_To_Arab7(const unsigned char* source, unsigned char* destination, int size);
  static bool isLatin(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
  static int EUC2SJIS(const unsigned char* source, unsigned char* destination, int size);
  static int SJIS2EUC(const unsigned char* source, unsigned char* destination, int size);

 private:
  void Clear();
  void DropTables();
  void Select(uint32_t number);
  // Conversions through the system's converters for a code page number.
  bool SystemToWide(uint32_t number, const char* source, size_t length, wchar_t* destination,
                    int size);
  bool SystemFromWide(uint32_t number, const wchar_t* source, char* destination, int size);
  void EucTwToWide(const char* source, wchar_t* destination, int size);
  void WideToEucTw(const wchar_t* source, char* destination, int size);

  uint32_t number_ = 0;
  ovixCodePageEnum kind_ = ovixCodePageDefault;
  std::unique_ptr<Hash<unsigned char, unsigned char, unsigned long, unsigned long>> dbase2cpg_;
  std::unique_ptr<Hash<unsigned long, unsigned long, unsigned char, unsigned char>> cpg2dbase_;
  std::unique_ptr<uint16_t[]> upperHalf_;
  std::unique_ptr<Hash<uint16_t, uint16_t, unsigned char, unsigned char>> reverse_;
  int arabicMajor_ = 0;
  std::unique_ptr<unsigned char[]> toWindows_;
  std::unique_ptr<unsigned char[]> fromWindows_;
  std::unique_ptr<unsigned char[]> arabicIndex_;
};

}  // namespace pagestore
