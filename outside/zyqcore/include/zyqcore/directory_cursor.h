// DirectoryCursor: walks the entries of a folder whose names match a pattern ("*" any run of
// characters, "?" one character; letter case significant), e.g. every file of a base name
// ("folder/a00000009.*") or every lock file ("folder/*.lock"). "." and ".." are never given.
#pragma once
#include <memory>

#include <zyqcore/api.h>
#include <zyqcore/string.h>

class ZYQ_API DirectoryCursor {
 public:
  // `pattern` is a path whose last component is the name pattern. A folder that cannot be read
  // gives no entries.
  explicit DirectoryCursor(const wchar_t* pattern);
  ~DirectoryCursor();
  DirectoryCursor(const DirectoryCursor&) = delete;
  DirectoryCursor& operator=(const DirectoryCursor&) = delete;

  // Moves to the next matching entry; false when there is none left.
  bool Next();
  // The current entry's name (no folder), its full path, and whether it is a folder.
  const String& GetName() const { return name_; }
  String GetPath() const;
  bool IsDirectory() const { return directory_; }
  // Ends the walk early.
  void Close();

 private:
  struct Walk;
  std::unique_ptr<Walk> walk_;
  String folder_;
  String name_;
  bool directory_ = false;
};
