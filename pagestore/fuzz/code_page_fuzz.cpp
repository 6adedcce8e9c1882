// The code-page converters from arbitrary bytes: the first byte picks the code page, the second the
// size of the destination, the rest is the text. Every conversion stays inside a destination of
// exactly that size. Text that decodes without a replacement character encodes back to bytes that
// decode to the same text, and the Unicode forms (UTF-8, UTF-16) read back what they write.
#include <pagestore/code_page.h>
#include <pagestore/unicode_text.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

using pagestore::CodePage;

namespace {

const unsigned long kCodePages[] = {65001, 1252, 1251, 1250, 1253, 1255, 1256, 874,   437,   850,
                                    866,   932,  936,  949,  950,  449,  448,  20932, 885950};

std::wstring Decode(CodePage& cp, const std::string& bytes, int size) {
  std::vector<wchar_t> out(static_cast<size_t>(size), L'#');
  cp.Source2Native(bytes.c_str(), out.data(), size);
  out.back() = 0;  // a failed conversion may leave the buffer unterminated
  return out.data();
}

std::string Encode(CodePage& cp, const std::wstring& text, int size) {
  std::vector<char> out(static_cast<size_t>(size), '#');
  cp.Native2Source(text.c_str(), out.data(), size);
  out.back() = 0;
  return out.data();
}

void Fail(const char* what, unsigned long page) {
  std::fprintf(stderr, "code_page_fuzz: %s (code page %lu)\n", what, page);
  std::abort();
}

void UnicodeForms(const uint8_t* data, size_t size) {
  std::vector<wchar_t> text(size + 1);
  text.resize(pagestore::unicode::FromUtf8(data, size, text.data()));
  std::vector<uint8_t> utf8(pagestore::unicode::Utf8Length(text.data(), text.size()) + 1);
  utf8.resize(pagestore::unicode::ToUtf8(text.data(), text.size(), utf8.data()));
  std::vector<wchar_t> back(utf8.size() + 1);
  back.resize(pagestore::unicode::FromUtf8(utf8.data(), utf8.size(), back.data()));
  if (back != text) Fail("UTF-8 does not read back what it writes", 65001);

  std::vector<wchar_t> wide(size / 2 + 1);
  wide.resize(pagestore::unicode::FromUtf16(data, size / 2, wide.data()));
  std::vector<uint8_t> utf16(2 * pagestore::unicode::Utf16Length(wide.data(), wide.size()) + 2);
  const size_t units = pagestore::unicode::ToUtf16(wide.data(), wide.size(), utf16.data());
  std::vector<wchar_t> again(units + 1);
  again.resize(pagestore::unicode::FromUtf16(utf16.data(), units, again.data()));
  if (again != wide) Fail("UTF-16 does not read back what it writes", 1200);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 4096) return 0;
  const unsigned long page = kCodePages[data[0] % std::size(kCodePages)];
  const int small = 1 + data[1] % 64;
  const std::string bytes(reinterpret_cast<const char*>(data + 2),
                          reinterpret_cast<const char*>(data + size));
  UnicodeForms(data + 2, size - 2);

  CodePage cp;
  if (!cp.SetCodePage(page)) return 0;
  const std::string text = bytes.c_str();  // the converters read up to a zero byte
  const int room = static_cast<int>(4 * text.size() + 8);

  Decode(cp, text, small);
  const std::wstring wide = Decode(cp, text, room);
  Encode(cp, wide, small);
  cp.GetByteLength(wide.c_str());
  const std::string encoded = Encode(cp, wide, room);
  // The 7-bit Arabic pages read bytes outside their 7-bit range and shift states that they do
  // not write back, so only their bounds are checked.
  const bool shifted = page == 449 || page == 448;
  if (!shifted && wide.find(L'\uFFFD') == std::wstring::npos &&
      wide.size() + 1 < static_cast<size_t>(room) && Decode(cp, encoded, room) != wide)
    Fail("decoded text does not encode back to the same text", page);

  std::vector<unsigned char> out(static_cast<size_t>(small));
  const auto* raw = reinterpret_cast<const unsigned char*>(text.c_str());
  CodePage::EUC2SJIS(raw, out.data(), small);
  CodePage::SJIS2EUC(raw, out.data(), small);
  if (shifted) {  // the 7-bit Arabic shifts exist for those pages alone
    std::vector<unsigned char> arabic(text.size() + 1);
    cp.From_Arab7_To_Wincode(raw, arabic.data(), static_cast<int>(arabic.size()));
    cp.From_Wincode_To_Arab7(raw, arabic.data(), static_cast<int>(arabic.size()));
  }
  return 0;
}
