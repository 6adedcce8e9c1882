// The strataForm type library: loaded from the library's own module file or, failing that, from
// the file beside it with the extension ".tlb".
#pragma once
#include <string>

#include <platform/com_ptr.h>
#include <platform/typelib.h>

namespace strataform {

// Loads the type library; `loadedFrom` receives the path it was read from. Answers LoadTypeLib's
// failure when neither file holds it.
HRESULT LoadModuleTypeLibrary(ComPtr<ITypeLib>* library, std::wstring* loadedFrom);
// The folder part of a path: the text up to and including its last '/', ':' or '\'.
std::wstring HelpDirectoryOf(const std::wstring& path);
// The path with the extension of its file name replaced by ".tlb" (appended when it has none).
std::wstring TypeLibraryFileOf(const std::wstring& path);

}  // namespace strataform
