/*
 * Writes text into a new hidden file in a target folder and offers an exclusive lock on a folder
 * itself. Callers write the private file first, then hold a FolderLock while they check the target
 * name and rename the file onto it. The lock is an flock on an open descriptor of the directory,
 * kept from construction until destruction.
 */
#include "file_placement.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fs = std::filesystem;

namespace torvek_app {

FolderLock::FolderLock(const fs::path& folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ >= 0) {
    // If open fails, fd_ stays negative and no lock is taken; the loop only retries a wait that a
    // signal interrupted.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // releases the lock
}

fs::path writePrivateFile(const fs::path& folder, const std::string& name, const std::string& text,
                          std::string& error) {
  // For name "a.dat" in folder d the pattern is d/.a.dat.XXXXXX; mkstemp rewrites the X's in
  // place, so it needs a writable, NUL-terminated copy.
  const std::string pattern = (folder / ("." + name + ".XXXXXX")).string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  const int fd = ::mkstemp(buf.data());
  if (fd < 0) {
    error = "cannot create a file in " + folder.string() + ": " + std::strerror(errno);
    return {};
  }
  const fs::path path = buf.data();
  // mkstemp makes the file readable by its owner only; the file takes the
  // permissions an ordinary new file would get.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
  size_t done = 0;
  while (ok && done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // close may change errno, so the write's errno is kept; EIO stands in when none was set.
  const int savedErrno = errno;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    error = "cannot write " + (folder / name).string() + ": " + std::strerror(savedErrno ? savedErrno : EIO);
    std::error_code ec;
    fs::remove(path, ec);
    return {};
  }
  return path;
}

}  // namespace torvek_app
