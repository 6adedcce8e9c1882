// Type libraries: the small text that typelib.h describes, kept in a file of its own or exported
// by a shared library, and its registration under "TypeLib\{libid}" in HKEY_CLASSES_ROOT.
#include <cstring>
#include <fstream>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <platform/bstring.h>
#include <platform/com_ptr.h>
#include <platform/guarded.h>
#include <platform/module.h>
#include <platform/typelib.h>

#include "com/ref_counted.h"
#include "com/registry_values.h"
#include "system/text_convert.h"

namespace {

constexpr std::string_view kHeader = "OVIX-TYPELIB 1";
// A type-library text is a few lines; anything longer is not one.
constexpr size_t kMaxTextBytes = 64 * 1024;

struct LibraryText {
  std::wstring name;
  TLIBATTR attributes;
};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

bool StartsWithHeader(std::string_view text) {
  if (text.substr(0, kHeader.size()) != kHeader) return false;
  return text.size() == kHeader.size() || text[kHeader.size()] == '\n' ||
         text[kHeader.size()] == '\r';
}

std::optional<uint64_t> ParseNumber(std::string_view text, int base, uint64_t limit) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    value = value * base + digit;
    if (value > limit) return std::nullopt;
  }
  return value;
}

// TYPE_E_INVDATAREAD for a text that carries the header but not a whole, well-formed library.
HRESULT ParseText(std::string_view text, LibraryText* library) {
  if (!StartsWithHeader(text)) return TYPE_E_CANTLOADLIBRARY;
  *library = {};
  library->attributes.syskind = SYS_WIN64;
  bool haveGuid = false;
  bool haveVersion = false;
  size_t start = text.find('\n');
  while (start != std::string_view::npos) {
    size_t end = text.find('\n', start + 1);
    std::string_view line = Trim(text.substr(
        start + 1, end == std::string_view::npos ? std::string_view::npos : end - start - 1));
    start = end;
    if (line.empty()) continue;
    size_t equals = line.find('=');
    if (equals == std::string_view::npos) return TYPE_E_INVDATAREAD;
    std::string_view key = Trim(line.substr(0, equals));
    std::string value(Trim(line.substr(equals + 1)));
    if (key == "name") {
      library->name = platform::FromUtf8(value).value_or(std::wstring());
    } else if (key == "guid") {
      std::wstring wide = platform::FromUtf8(value).value_or(std::wstring());
      if (FAILED(IIDFromString(wide.c_str(), &library->attributes.guid))) return TYPE_E_INVDATAREAD;
      haveGuid = true;
    } else if (key == "version") {
      size_t dot = value.find('.');
      if (dot == std::string::npos) return TYPE_E_INVDATAREAD;
      auto major = ParseNumber(std::string_view(value).substr(0, dot), 10, 0xFFFF);
      auto minor = ParseNumber(std::string_view(value).substr(dot + 1), 10, 0xFFFF);
      if (!major || !minor) return TYPE_E_INVDATAREAD;
      library->attributes.wMajorVerNum = static_cast<WORD>(*major);
      library->attributes.wMinorVerNum = static_cast<WORD>(*minor);
      haveVersion = true;
    } else if (key == "lcid") {
      bool hex = value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
      auto lcid =
          ParseNumber(std::string_view(value).substr(hex ? 2 : 0), hex ? 16 : 10, 0xFFFFFFFFu);
      if (!lcid) return TYPE_E_INVDATAREAD;
      library->attributes.lcid = static_cast<LCID>(*lcid);
    }
    // Other keys are left for later versions of the text.
  }
  return haveGuid && haveVersion && !library->name.empty() ? S_OK : TYPE_E_INVDATAREAD;
}

// The exported text of a shared library, copied before the library is freed.
HRESULT ReadFromLibrary(LPCOLESTR file, std::string* text) {
  HMODULE module = LoadLibraryW(file);
  if (!module) return TYPE_E_CANTLOADLIBRARY;
  HRESULT hr = TYPE_E_CANTLOADLIBRARY;
  if (auto* exported =
          reinterpret_cast<const char*>(GetProcAddress(module, OVIX_TYPE_LIBRARY_SYMBOL))) {
    size_t length = strnlen(exported, kMaxTextBytes + 1);
    if (length > kMaxTextBytes) {
      hr = TYPE_E_INVDATAREAD;
    } else {
      text->assign(exported, length);
      hr = S_OK;
    }
  }
  FreeLibrary(module);
  return hr;
}

HRESULT ReadLibraryText(LPCOLESTR file, std::string* text) {
  std::string path = platform::ToUtf8(file).value_or(std::string());
  if (path.empty()) return TYPE_E_CANTLOADLIBRARY;
  std::ifstream in(path, std::ios::binary);
  if (!in) return TYPE_E_CANTLOADLIBRARY;
  std::string content(kMaxTextBytes + 1, '\0');
  in.read(content.data(), static_cast<std::streamsize>(content.size()));
  content.resize(static_cast<size_t>(in.gcount()));
  if (StartsWithHeader(content)) {
    if (content.size() > kMaxTextBytes) return TYPE_E_INVDATAREAD;
    *text = std::move(content);
    return S_OK;
  }
  if (content.compare(0, 4,
                      "\x7f"
                      "ELF") == 0)
    return ReadFromLibrary(file, text);
  return TYPE_E_CANTLOADLIBRARY;
}

class TypeLibrary final : public ITypeLib, private platform::RefCounted {
 public:
  explicit TypeLibrary(LibraryText text) : text_(std::move(text)) {}

  HRESULT QueryInterface(REFIID riid, void** object) override {
    return platform::QueryInterfaces<ITypeLib>(this, riid, object);
  }
  ULONG AddRef() override { return AddReference(); }
  ULONG Release() override { return DropReference(); }

  HRESULT GetLibAttr(TLIBATTR** attributes) override {
    if (!attributes) return E_POINTER;
    *attributes = new (std::nothrow) TLIBATTR(text_.attributes);
    return *attributes ? S_OK : E_OUTOFMEMORY;
  }
  void ReleaseTLibAttr(TLIBATTR* attributes) override { delete attributes; }
  HRESULT GetName(BSTR* name) override {
    if (!name) return E_POINTER;
    *name = SysAllocString(text_.name.c_str());
    return *name ? S_OK : E_OUTOFMEMORY;
  }

 private:
  LibraryText text_;
};

std::wstring Hex(DWORD value) {
  wchar_t text[16];
  swprintf(text, 16, L"%x", value);
  return text;
}

std::wstring VersionKey(REFGUID libId, WORD major, WORD minor) {
  return L"TypeLib\\" + platform::GuidText(libId) + L"\\" + Hex(major) + L"." + Hex(minor);
}

const wchar_t* SysKindName(SYSKIND kind) {
  switch (kind) {
    case SYS_WIN16: return L"win16";
    case SYS_WIN32: return L"win32";
    case SYS_MAC: return L"mac";
    case SYS_WIN64: break;
  }
  return L"win64";
}

}  // namespace

PLATFORM_API HRESULT LoadTypeLib(LPCOLESTR file, ITypeLib** library) {
  if (!library) return E_POINTER;
  *library = nullptr;
  if (!file || !*file) return TYPE_E_CANTLOADLIBRARY;
  return Guarded([&] {
    std::string text;
    HRESULT hr = ReadLibraryText(file, &text);
    if (FAILED(hr)) return hr;
    LibraryText parsed;
    hr = ParseText(text, &parsed);
    if (FAILED(hr)) return hr;
    *library = new (std::nothrow) TypeLibrary(std::move(parsed));
    return *library ? S_OK : E_OUTOFMEMORY;
  });
}

PLATFORM_API HRESULT RegisterTypeLib(ITypeLib* library, LPCOLESTR fullPath, LPCOLESTR helpDir) {
  if (!library || !fullPath) return E_INVALIDARG;
  return Guarded([&] {
    TLIBATTR* attributes = nullptr;
    HRESULT hr = library->GetLibAttr(&attributes);
    if (FAILED(hr)) return hr;
    TLIBATTR copy = *attributes;
    library->ReleaseTLibAttr(attributes);
    BString name;
    hr = library->GetName(&name);
    if (FAILED(hr)) return hr;

    std::wstring key = VersionKey(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum);
    const std::wstring values[][2] = {
        {key, name.get() ? name.get() : L""},
        {key + L"\\" + Hex(copy.lcid) + L"\\" + SysKindName(copy.syskind), fullPath},
        {key + L"\\FLAGS", std::to_wstring(copy.wLibFlags)},
        {key + L"\\HELPDIR", helpDir ? helpDir : L""},
    };
    for (const auto& [path, text] : values) {
      if (platform::WriteDefaultText(HKEY_CLASSES_ROOT, path, text) != ERROR_SUCCESS) {
        return TYPE_E_REGISTRYACCESS;
      }
    }
    return S_OK;
  });
}

// Removes the version's whole tree, whatever locales and system kinds it holds, then the
// library's key once no version is left under it.
PLATFORM_API HRESULT UnRegisterTypeLib(REFGUID libId, WORD major, WORD minor, LCID, SYSKIND) {
  return Guarded([&] {
    std::wstring key = VersionKey(libId, major, minor);
    {
      ScopedRegKey probe;
      if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, probe.put()) !=
          ERROR_SUCCESS) {
        return TYPE_E_LIBNOTREGISTERED;
      }
    }
    if (platform::DeleteKeyTree(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS) {
      return TYPE_E_REGISTRYACCESS;
    }
    std::wstring libraryKey = L"TypeLib\\" + platform::GuidText(libId);
    DWORD subKeys = 0;
    LONG status;
    {
      ScopedRegKey library;
      if (RegOpenKeyExW(HKEY_CLASSES_ROOT, libraryKey.c_str(), 0, KEY_READ, library.put()) !=
          ERROR_SUCCESS) {
        return S_OK;
      }
      status = RegQueryInfoKeyW(library.get(), nullptr, nullptr, nullptr, &subKeys, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    if (status == ERROR_SUCCESS && subKeys == 0 &&
        RegDeleteKeyW(HKEY_CLASSES_ROOT, libraryKey.c_str()) != ERROR_SUCCESS) {
      return TYPE_E_REGISTRYACCESS;
    }
    return S_OK;
  });
}
