// The persistence of one registry root: the tree in memory and the text file it is kept in.
//
// A process re-reads the file when its inode, size or modification time differs from what it read
// last, applying only the appended lines when the file has just grown. Every change takes an
// exclusive lock on a lock file beside it, catches up with the file, applies the change and
// appends its lines; readers take a shared lock while they read. When the appended lines outgrow
// what the file held at its last rewrite, the whole tree is written to a temporary file that then
// replaces the file, so the file stays about the size of the tree and rewrites cost little over
// many changes.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "registry/registry_node.h"

namespace platform::registry {

class RegistryStore {
 public:
  RegistryStore(std::string folder, std::string rootName);
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // Catches up with the file; ERROR_BADDB when it cannot be read as a registry, then again on
  // every call until the file is mended.
  LONG Refresh();
  // The tree as last read; use after a successful Refresh or inside a change.
  RegistryNode& tree() { return *tree_; }

  // Runs a change under the file lock on the up-to-date tree. `change` checks it, applies it to the
  // tree and describes it in the record (change lines, see registry_text.h), answering
  // ERROR_SUCCESS; any other answer must leave the tree as it was. A non-empty record is appended
  // to the file; if that fails, the tree is read again from the file.
  using Change = std::function<LONG(RegistryNode& root, std::string* record)>;
  LONG Write(const Change& change);

 private:
  struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
  };
  static Identity IdentityOf(const struct stat& st);
  static bool SameIdentity(const Identity& a, const Identity& b);

  LONG RefreshLocked();
  LONG ReadWhole(int fd, const Identity& id);
  LONG ReadAppended(int fd, const Identity& id);
  LONG Append(const std::string& record);
  void Rewrite();
  void Forget();

  std::string folder_;
  std::string rootName_;
  std::string filePath_;
  std::string lockPath_;
  std::string tempPath_;
  std::unique_ptr<RegistryNode> tree_;
  bool current_ = false;  // the tree holds the file as `seen_` describes it
  Identity seen_;
  uint64_t generation_ = 0;  // the header's generation of the file read
  off_t rewrittenSize_ = 0;  // the size of the file when it was last read whole or rewritten
};

}  // namespace platform::registry
