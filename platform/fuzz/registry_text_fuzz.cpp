// Registry texts from arbitrary bytes: the first line is read as a root's header line and the rest
// applied as change lines to an empty tree. Reading answers true or false and touches nothing out
// of bounds; a text that applies is written back as a whole tree, which applies to another empty
// tree, and the two trees must write the same text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "registry/registry_node.h"
#include "registry/registry_text.h"

using namespace platform::registry;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  const size_t end = text.find('\n');
  uint64_t generation = 0;
  ParseHeaderLine(std::string_view(text).substr(0, end), "HKEY_CLASSES_ROOT", &generation);
  if (end == std::string::npos) return 0;
  text.erase(0, end + 1);
  if (text.empty() || text.back() != '\n') text.push_back('\n');

  RegistryNode root(L"");
  if (!ApplyText(text, root)) return 0;
  std::string tree;
  AppendTree(&tree, root);
  RegistryNode again(L"");
  if (!tree.empty() && !ApplyText(tree, again)) {
    std::fprintf(stderr, "registry_text_fuzz: a written tree does not read back\n");
    std::abort();
  }
  std::string treeAgain;
  AppendTree(&treeAgain, again);
  if (treeAgain != tree) {
    std::fprintf(stderr, "registry_text_fuzz: a tree read back writes another text\n");
    std::abort();
  }
  return 0;
}
