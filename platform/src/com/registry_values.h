// Text values of the registry as the runtime reads and writes them, and registry key paths made
// of identifiers.
#pragma once
#include <string>

#include <platform/guid.h>
#include <platform/registry.h>

namespace platform {

// The braced upper-case text of an identifier.
std::wstring GuidText(REFGUID guid);
// The default value of the key at that path, when it is a text (REG_SZ or REG_EXPAND_SZ).
// ERROR_FILE_NOT_FOUND when the key or its value is missing, ERROR_BADKEY for a value that is not
// a text.
LONG ReadDefaultText(HKEY root, const std::wstring& path, std::wstring* text);
// Creates the key (and the keys above it) and sets its default value to the text.
LONG WriteDefaultText(HKEY root, const std::wstring& path, const std::wstring& text);
// Deletes the key with everything under it.
LONG DeleteKeyTree(HKEY root, const std::wstring& path);

}  // namespace platform
