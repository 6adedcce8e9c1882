#include <zyqcore/file_system_path.h>

#include <atomic>
#include <random>
#include <sys/stat.h>

#include <platform/files.h>

namespace {

bool IsSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

int FileSystemPath::NameStart() const {
  for (int i = path_.GetLength(); i > 0; --i) {
    if (IsSeparator(path_.GetAt(i - 1))) return i;
  }
  return 0;
}

int FileSystemPath::ExtensionStart() const {
  const int start = NameStart();
  for (int i = path_.GetLength() - 1; i > start; --i) {
    if (path_.GetAt(i) == L'.') return i;
  }
  return -1;  // no dot, or only a leading one (".profile")
}

String FileSystemPath::GetPath(bool trailingSeparator) const {
  const int start = NameStart();
  if (start == 0) return String(L"");
  // Keep the root separator of "/name".
  const int end = trailingSeparator || start == 1 ? start : start - 1;
  return path_.Left(end);
}

String FileSystemPath::GetFile() const { return path_.Mid(NameStart()); }

String FileSystemPath::GetBaseName() const {
  const int start = NameStart();
  const int dot = ExtensionStart();
  return dot < 0 ? path_.Mid(start) : path_.Mid(start, dot - start);
}

String FileSystemPath::GetExtension() const {
  const int dot = ExtensionStart();
  return dot < 0 ? String(L"") : path_.Mid(dot);
}

void FileSystemPath::SetBaseName(const wchar_t* name) {
  const String extension = GetExtension();
  String result = path_.Left(NameStart());
  result += name;
  result += extension;
  path_ = result;
}

void FileSystemPath::SetExtension(const wchar_t* extension) {
  const int dot = ExtensionStart();
  String result = dot < 0 ? path_ : path_.Left(dot);
  if (extension && *extension) {
    if (*extension != L'.') result += L'.';
    result += extension;
  }
  path_ = result;
}

void FileSystemPath::AppendFile(const wchar_t* name) {
  if (!name) return;
  if (!path_.IsEmpty() && !IsSeparator(path_.GetAt(path_.GetLength() - 1))) path_ += L'/';
  while (IsSeparator(*name) && !path_.IsEmpty()) ++name;
  path_ += name;
}

FileSystemPath& FileSystemPath::operator+=(const wchar_t* text) {
  path_ += text;
  return *this;
}

bool FileSystemPath::Exists() const { return FileExists(path_) != FALSE; }

BOOL FileExists(const wchar_t* path) {
  if (!path || !*path) return FALSE;
  const std::string narrow = String(path).ToMultiByte();
  struct stat st {};
  return !narrow.empty() && ::stat(narrow.c_str(), &st) == 0;
}

String GenerateFileName(const wchar_t* folder, const wchar_t* prefix, const wchar_t* extension) {
  // A random start per process and a shared counter give distinct names; the loop below skips any
  // name that exists already.
  static const uint32_t seed = std::random_device{}();
  static std::atomic<uint32_t> counter{0};
  for (;;) {
    String unique;
    unique.Format(L"%08X", static_cast<unsigned>(seed ^ (counter++ * 0x9E3779B9u)));
    FileSystemPath path(folder ? folder : L"");
    path.AppendFile((String(prefix ? prefix : L"") + unique).c_str());
    if (extension && *extension) path.SetExtension(extension);
    if (!path.Exists()) return path.GetPathName();
  }
}

String GetTempName(const wchar_t* prefix, const wchar_t* extension) {
  wchar_t folder[4096];
  DWORD length = GetTempPathW(4096, folder);
  if (length == 0 || length >= 4096) folder[0] = L'\0';
  return GenerateFileName(folder, prefix, extension);
}
