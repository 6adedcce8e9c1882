#include <interfaces/objects/de_gdb_utilities.h>
#include <interfaces/objects/gp_message.h>

#include "objects_fixture.h"

namespace {

class SmallClassesTest : public ObjectsTest {};

TEST_F(SmallClassesTest, FieldTypeDisplayNames) {
  ComPtr<IDEGdbUtilities> utilities = New<IDEGdbUtilities>(CLSID_DEGdbUtilities);
  ASSERT_TRUE(utilities);
  const struct {
    LONG type;
    const wchar_t* name;
  } cases[] = {{0, L"Short Integer"}, {1, L"Long Integer"}, {4, L"Text"}, {6, L"Object ID"},
               {7, L"Geometry"},      {11, L"Global ID"},   {12, L"XML"}};
  for (const auto& c : cases) {
    BString name;
    ASSERT_EQ(utilities->GetFieldTypeDisplayName(c.type, &name), S_OK) << c.type;
    EXPECT_STREQ(name.get(), c.name);
  }
  for (LONG type : {-1, 13}) {
    BString name;
    EXPECT_EQ(utilities->GetFieldTypeDisplayName(type, &name), E_INVALIDARG) << type;
    EXPECT_EQ(name.get(), nullptr);
  }
  EXPECT_EQ(utilities->GetFieldTypeDisplayName(0, nullptr), E_POINTER);
}

TEST_F(SmallClassesTest, MessageStartsEmptyAndKeepsWhatItIsGiven) {
  ComPtr<IGPMessage> message = New<IGPMessage>(CLSID_GPMessage);
  ASSERT_TRUE(message);
  LONG type = -1, code = -1;
  BString text;
  ASSERT_EQ(message->get_Type(&type), S_OK);
  ASSERT_EQ(message->get_ErrorCode(&code), S_OK);
  ASSERT_EQ(message->get_Description(&text), S_OK);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text.get(), nullptr);
  ASSERT_EQ(message->put_Type(100), S_OK);
  ASSERT_EQ(message->put_ErrorCode(E_INVALIDARG), S_OK);
  ASSERT_EQ(message->put_Description(BString(L"The name is not valid.")), S_OK);
  ASSERT_EQ(message->get_Type(&type), S_OK);
  ASSERT_EQ(message->get_ErrorCode(&code), S_OK);
  ASSERT_EQ(message->get_Description(&text), S_OK);
  EXPECT_EQ(type, 100);
  EXPECT_EQ(code, E_INVALIDARG);
  EXPECT_STREQ(text.get(), L"The name is not valid.");
}

}  // namespace
