#include <zyqcore/directory_cursor.h>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <string>

#include <zyqcore/file_system_path.h>

struct DirectoryCursor::Walk {
  DIR* dir = nullptr;
  std::string folder;
  std::string pattern;
  ~Walk() {
    if (dir) closedir(dir);
  }
};

DirectoryCursor::DirectoryCursor(const wchar_t* pattern) : walk_(std::make_unique<Walk>()) {
  FileSystemPath path(pattern ? pattern : L"");
  folder_ = path.GetPath(false);
  walk_->folder = folder_.IsEmpty() ? std::string(".") : folder_.ToMultiByte();
  walk_->pattern = path.GetFile().ToMultiByte();
  walk_->dir = opendir(walk_->folder.c_str());
}

DirectoryCursor::~DirectoryCursor() = default;

bool DirectoryCursor::Next() {
  if (!walk_ || !walk_->dir) return false;
  while (dirent* entry = readdir(walk_->dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    if (fnmatch(walk_->pattern.c_str(), name.c_str(), FNM_PERIOD) != 0) continue;
    struct stat info;
    std::string full = walk_->folder + "/" + name;
    directory_ = lstat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    name_ = String(name.c_str());
    return true;
  }
  Close();
  return false;
}

String DirectoryCursor::GetPath() const {
  FileSystemPath path(folder_);
  path.AppendFile(name_);
  return path.GetPathName();
}

void DirectoryCursor::Close() {
  if (walk_ && walk_->dir) {
    closedir(walk_->dir);
    walk_->dir = nullptr;
  }
}
