#include <framework/registry_path.h>

#include <cwchar>
#include <string>
#include <vector>

#include <platform/guarded.h>
#include <platform/text.h>
#include <zyqcore/sxs.h>

namespace framework {

namespace {

enum class Versioned { Copied, Rewritten, TooLong };

bool StartsWithNoCase(const wchar_t* text, const wchar_t* prefix, size_t length) {
  return std::wcslen(text) >= length && _wcsnicmp(text, prefix, length) == 0;
}

Versioned Store(const std::wstring& text, LPWSTR buffer, DWORD chars, Versioned kind) {
  if (text.size() + 1 > chars) {
    if (chars) buffer[0] = L'\0';
    return Versioned::TooLong;
  }
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return kind;
}

Versioned VersionPath(LPCWSTR path, LPWSTR buffer, DWORD chars) {
  if (!buffer || chars == 0) return Versioned::TooLong;
  buffer[0] = L'\0';
  if (!path) return Versioned::Copied;
  const wchar_t* prefix = path[0] == L'\\' ? L"\\SOFTWARE\\OVIX" : L"SOFTWARE\\OVIX";
  size_t prefixLength = std::wcslen(prefix);
  if (!StartsWithNoCase(path, prefix, prefixLength))
    return Store(path, buffer, chars, Versioned::Copied);

  std::wstring segment;
  OVIXSxS::Installation installation;
  if (OVIXSxS::GetCurrentInstallation(&installation)) {
    segment = installation.product.str() + installation.version.str();
  }
  std::wstring written(path, prefixLength);
  if (!segment.empty()) written += L"\\" + segment;
  if (StartsWithNoCase(path, written.c_str(), written.size())) {
    return Store(path, buffer, chars, Versioned::Copied);
  }
  written += path + prefixLength;
  return Store(written, buffer, chars, Versioned::Rewritten);
}

}  // namespace

int GetVersionedRegKeyW(LPCWSTR path, LPWSTR buffer, DWORD chars) {
  try {
    return VersionPath(path, buffer, chars) == Versioned::Rewritten ? 1 : 0;
  } catch (...) {
    if (buffer && chars) buffer[0] = L'\0';
    return 0;
  }
}

namespace {

// Runs `call` on the versioned path; a rewritten path under HKEY_LOCAL_MACHINE that fails is
// tried again under HKEY_CURRENT_USER.
template <class Call>
LONG OnVersionedPath(HKEY root, LPCWSTR path, Call call) {
  wchar_t versioned[kVersionedPathChars];
  Versioned kind;
  return Guarded(
      [&]() -> LONG {
        kind = VersionPath(path, versioned, kVersionedPathChars);
        if (kind == Versioned::TooLong) return ERROR_INSUFFICIENT_BUFFER;
        LONG result = call(root, versioned);
        if (result != ERROR_SUCCESS && root == HKEY_LOCAL_MACHINE && kind == Versioned::Rewritten) {
          result = call(HKEY_CURRENT_USER, versioned);
        }
        return result;
      },
      OnException<LONG>{ERROR_NOT_ENOUGH_MEMORY});
}

}  // namespace

LONG OVIX_RegOpenKeyExW(HKEY root, LPCWSTR path, DWORD options, REGSAM access, PHKEY result) {
  return OnVersionedPath(root, path, [&](HKEY where, LPCWSTR versioned) {
    return RegOpenKeyExW(where, versioned, options, access, result);
  });
}

LONG OVIX_RegCreateKeyExW(HKEY root, LPCWSTR path, DWORD reserved, LPWSTR keyClass, DWORD options,
                          REGSAM access, void* security, PHKEY result, DWORD* disposition) {
  return OnVersionedPath(root, path, [&](HKEY where, LPCWSTR versioned) {
    return RegCreateKeyExW(where, versioned, reserved, keyClass, options, access, security, result,
                           disposition);
  });
}

BOOL DeleteKeyAndSubKeys(HKEY root, LPCWSTR path) {
  return Guarded(
      [&]() -> BOOL {
        constexpr DWORD kNameChars = 4096;
        std::vector<wchar_t> name(kNameChars);
        HKEY key = nullptr;
        if (OVIX_RegOpenKeyExW(root, path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return FALSE;
        for (;;) {
          DWORD chars = kNameChars;
          if (RegEnumKeyExW(key, 0, name.data(), &chars, nullptr, nullptr, nullptr, nullptr) !=
              ERROR_SUCCESS) {
            break;
          }
          if (!DeleteKeyAndSubKeys(key, name.data())) break;
        }
        RegCloseKey(key);
        return OnVersionedPath(root, path, [](HKEY where, LPCWSTR versioned) {
                 return RegDeleteKeyW(where, versioned);
               }) == ERROR_SUCCESS;
      },
      OnException<BOOL>{FALSE});
}

BOOL StringFromGuidA(REFGUID guid, LPWSTR buffer, DWORD chars) {
  if (!buffer || chars < static_cast<DWORD>(GUID_STRING_CHARS)) return FALSE;
  return StringFromGUID2(guid, buffer, static_cast<int>(chars)) > 0;
}

}  // namespace framework
