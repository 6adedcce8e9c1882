// Identifier values never change: every constant pinned in pinned_id_values.txt is still generated,
// with the same value, whatever list or family it sits in now.
#include <ids/id_table.h>
#include <platform/guid.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Pinned {
  int line;
  std::string name;
  std::string value;
};

// The pinned constants; a line that is neither blank, a comment nor "NAME {VALUE}" fails the test.
std::vector<Pinned> ReadPinned() {
  std::vector<Pinned> pinned;
  std::ifstream in(OVIX_PINNED_ID_VALUES);
  EXPECT_TRUE(in.is_open()) << OVIX_PINNED_ID_VALUES;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    Pinned entry{number, {}, {}};
    std::string rest;
    fields >> entry.name >> entry.value;
    const bool braced = entry.value.size() == GUID_STRING_CHARS - 1 && entry.value.front() == '{' &&
                        entry.value.back() == '}';
    EXPECT_TRUE(!entry.name.empty() && braced && !(fields >> rest))
        << "line " << number << ": " << line;
    pinned.push_back(entry);
  }
  return pinned;
}

std::string Text(const GUID& value) {
  wchar_t text[GUID_STRING_CHARS] = {};
  EXPECT_EQ(StringFromGUID2(value, text, GUID_STRING_CHARS), GUID_STRING_CHARS);
  return std::string(text, text + GUID_STRING_CHARS - 1);
}

TEST(IdValuesTest, EveryPinnedConstantKeepsItsValue) {
  std::map<std::string, const GUID*> generated;
  for (const OvixIdEntry& entry : kOvixIdTable) generated.emplace(entry.name, entry.value);

  const std::vector<Pinned> pinned = ReadPinned();
  ASSERT_FALSE(pinned.empty());
  for (const Pinned& entry : pinned) {
    const auto found = generated.find(entry.name);
    if (found == generated.end()) {
      ADD_FAILURE() << entry.name << " (line " << entry.line << ") is no longer generated";
      continue;
    }
    EXPECT_EQ(Text(*found->second), entry.value) << entry.name << " (line " << entry.line << ")";
  }
}

// Two constants never share a value: a given value copied onto a second constant, or a name listed
// under two spellings of one value, would make two classes or interfaces indistinguishable.
TEST(IdValuesTest, NoTwoConstantsShareAValue) {
  std::map<GUID, std::string> seen;
  for (const OvixIdEntry& entry : kOvixIdTable) {
    const auto [at, added] = seen.emplace(*entry.value, entry.name);
    EXPECT_TRUE(added) << entry.name << " has the value of " << at->second;
  }
}

}  // namespace
