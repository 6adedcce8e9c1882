// Paths of files and folders: components, base names and extensions, existence and fresh names.
#pragma once
#include <zyqcore/api.h>
#include <zyqcore/string.h>

class ZYQ_API FileSystemPath {
 public:
  FileSystemPath() = default;
  FileSystemPath(const wchar_t* path) : path_(path) {}
  FileSystemPath(const String& path) : path_(path) {}

  operator const wchar_t*() const { return path_.c_str(); }
  const String& GetPathName() const { return path_; }

  // The folder part (empty when the path has none); with `trailingSeparator` it ends in '/'.
  String GetPath(bool trailingSeparator = true) const;
  // The last component with its extension.
  String GetFile() const;
  // The last component without its extension.
  String GetBaseName() const;
  // The extension with its dot (".shp"), or empty.
  String GetExtension() const;
  // Replace the last component's name, keeping folder and extension.
  void SetBaseName(const wchar_t* name);
  // Replace the extension; the dot is optional; empty removes it.
  void SetExtension(const wchar_t* extension);
  // Adds a component after a separator.
  void AppendFile(const wchar_t* name);
  // Adds text to the last component.
  FileSystemPath& operator+=(const wchar_t* text);

  bool Exists() const;

 private:
  // Index where the last component starts.
  int NameStart() const;
  // Index of the extension's dot in the last component, or -1.
  int ExtensionStart() const;

  String path_;
};

// Nonzero when a file or folder exists at the path.
ZYQ_API BOOL FileExists(const wchar_t* path);
// A path in `folder` made of the prefix, a unique part and the extension (dot optional), naming no
// existing file.
ZYQ_API String GenerateFileName(const wchar_t* folder, const wchar_t* prefix,
                                const wchar_t* extension);
// A new file name in the temporary folder (TMPDIR, else /tmp): the prefix, a unique part and the
// extension, naming no existing file.
ZYQ_API String GetTempName(const wchar_t* prefix, const wchar_t* extension);
