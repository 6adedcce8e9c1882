// The text form of a registry root, kept in one file per root. The file is a header line followed
// by a list of changes, each on its own line, applied in order:
//
//   ovix-registry 1 HKEY_CLASSES_ROOT 5b0c9e1f2a3d4c6e     header: format, root, file generation
//   [CLSID\{...}\InprocServer32]      selects the key, creating it and its parents when missing
//   []                                selects the root key itself
//   @=sz:"/usr/lib/x.so"              sets the default value of the selected key
//   "ThreadingModel"=sz:"Apartment"   sets a named value
//   -"Old"   -@                       deletes a value of the selected key
//   -[CLSID\{...}]                    deletes a key with everything below it
//
// Value forms: sz:"text", expand:"text", multi:"a","b", dword:0000002a, qword:000000000000002a,
// hex:0a,ff (binary) and hex(N):... for any other type or for bytes that are not in the usual shape
// of their type. In names and texts, '%', '"', '[', ']', control characters and code points that
// are not Unicode scalar values are written %{hex}; everything else is UTF-8. A rewritten file
// holds every key once, in creation order; changes are appended between rewrites.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "registry/registry_node.h"

namespace platform::registry {

std::string HeaderLine(std::string_view rootName, uint64_t generation);
// Reads a header line (without its newline); false when it is not one for that root.
bool ParseHeaderLine(std::string_view line, std::string_view rootName, uint64_t* generation);

void AppendSelectKey(std::string* out, const KeyPath& path);
void AppendDeleteKey(std::string* out, const KeyPath& path);
void AppendSetValue(std::string* out, std::wstring_view name, DWORD type, const BYTE* data,
                    size_t bytes);
void AppendDeleteValue(std::string* out, std::wstring_view name);
// Every key and value below the root, as a rewritten file holds them (without the header).
void AppendTree(std::string* out, const RegistryNode& root);

// Applies change lines to a tree. Each piece of text must end with a newline; false for any line
// that cannot be read, leaving the changes before it applied.
bool ApplyText(std::string_view text, RegistryNode& root);

}  // namespace platform::registry
