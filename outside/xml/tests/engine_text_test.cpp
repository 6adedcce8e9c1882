// Text helpers of the XML engine: escaping of characters XML cannot carry, base64 and names.
#include <gtest/gtest.h>

#include <xml/base64.h>
#include <xml/xml_text.h>

namespace xml {

namespace {

TEST(XmlTextTest, EscapedTextRoundTripsAndPlainTextIsLeftAlone) {
  const std::wstring cases[] = {
      L"",
      L"plain text",
      std::wstring(L"nul\0inside", 10),
      L"back\\slash with \x1 control",
      std::wstring(1, static_cast<wchar_t>(0xFFFE)),
      std::wstring(1, static_cast<wchar_t>(0xD800)),  // an unpaired surrogate
      std::wstring(1, static_cast<wchar_t>(0x110000)),
      std::wstring(1, static_cast<wchar_t>(-1)),
      L"\\\\00000041",  // looks like an escape but is literal text
  };
  for (const std::wstring& text : cases) {
    std::wstring back;
    ASSERT_TRUE(text::Unescape(text::Escape(text), &back));
    EXPECT_EQ(back, text);
  }
  EXPECT_FALSE(text::NeedsEscape(L"tab\tnewline\ncr\r \xE9 \x10FFFF"));
  EXPECT_TRUE(text::NeedsEscape(std::wstring(L"a\0", 2)));
  EXPECT_EQ(text::Escape(std::wstring(L"a\0\\", 3)), L"a\\00000000\\\\");
}

TEST(XmlTextTest, MalformedEscapedTextIsRefused) {
  for (const wchar_t* text : {L"\\", L"end\\", L"\\1234567", L"\\1234567G", L"\\-0000000"}) {
    std::wstring out;
    EXPECT_FALSE(text::Unescape(text, &out)) << text;
  }
}

TEST(XmlTextTest, MarkupEscapesWhatAReaderWouldChange) {
  std::string out;
  text::AppendMarkup(&out, L"<a&b>\"\t\n\r", false);
  EXPECT_EQ(out, "&lt;a&amp;b&gt;\"\t\n&#13;");
  out.clear();
  text::AppendMarkup(&out, L"<a&b>\"\t\n\r", true);
  EXPECT_EQ(out, "&lt;a&amp;b&gt;&quot;&#9;&#10;&#13;");
  out.clear();
  text::AppendUtf8(&out, L"\xE9\x20AC\x1F600");
  EXPECT_EQ(out, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

TEST(XmlTextTest, NamesFollowXmlRules) {
  struct Case {
    const wchar_t* name;
    bool valid;
  } cases[] = {{L"Field", true}, {L"_x", true},  {L"a-b.c9", true}, {L"\xE9t\xE9", true},
               {L"", false},     {L"9a", false}, {L"-a", false},    {L"a:b", false},
               {L"a b", false},  {L"a<b", false}};
  for (const Case& c : cases) EXPECT_EQ(text::IsNCName(c.name), c.valid) << c.name;
}

TEST(Base64Test, RoundTripsEveryLengthAndByte) {
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  for (size_t size : {0u, 1u, 2u, 3u, 4u, 5u, 256u}) {
    std::wstring text = base64::Encode(all.data(), size);
    EXPECT_EQ(text.size() % 4, 0u);
    std::vector<uint8_t> back;
    ASSERT_TRUE(base64::Decode(text, &back));
    EXPECT_EQ(back, std::vector<uint8_t>(all.begin(), all.begin() + static_cast<long>(size)));
  }
  EXPECT_EQ(base64::Encode(reinterpret_cast<const uint8_t*>("Man"), 3), L"TWFu");
  std::vector<uint8_t> spaced;
  ASSERT_TRUE(base64::Decode(L" TW\nFu\t", &spaced));
  EXPECT_EQ(spaced, (std::vector<uint8_t>{'M', 'a', 'n'}));
}

TEST(Base64Test, MalformedTextIsRefused) {
  for (const wchar_t* text :
       {L"TWF", L"T===", L"TW=u", L"TW==TWFu", L"TW*u", L"TWFu=", L"====", L"\x00C9WFu"}) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(base64::Decode(text, &out)) << text;
  }
}

}  // namespace

}  // namespace xml
