#pragma once
// How the torvek command puts a file where a user will find it: written whole
// under a private name of its own in the target folder, then renamed onto
// its name while the folder is locked. A reader never sees a short or mixed
// file, and two commands writing into one folder never write into one file:
// each keeps its own, and the later rename wins whole.
#include <filesystem>
#include <string>

namespace torvek_app {

// An exclusive lock on a folder, held while a command looks at what stands
// there and moves its files in. The lock is on the folder itself, so no lock
// file is ever left behind; it is released when the object goes.
class FolderLock {
 public:
  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_ = -1;
};

// Writes `text` to a new file in `folder` with a private name made from
// `name` (".NAME.XXXXXX", unique to this call) and returns its path. On
// failure nothing is left behind, `error` says why and the path is empty.
std::filesystem::path writePrivateFile(const std::filesystem::path& folder, const std::string& name,
                                       const std::string& text, std::string& error);

}  // namespace torvek_app
