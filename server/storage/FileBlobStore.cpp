/*
 * Writes each blob to a randomly named file in a private temporary folder under the root, flushes
 * it, then renames it into its final place without replacing an existing file, and flushes the
 * folder so the rename lasts. A reader therefore sees either no file or a complete one. The other
 * members read, delete and enumerate those files. Every entry point checks the id with isSafeId
 * before building a path. The constructor creates the temporary folder that put and
 * removeLeftoverTemporaries rely on.
 */
#include "FileBlobStore.h"

#include "core/Secrets.h"
#include "core/ShareKey.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace fs = std::filesystem;

namespace share {
namespace {

// pathOf appends this suffix and list strips it, so list ignores any file in a fanout folder that
// lacks it.
constexpr std::string_view kSuffix = ".png";

// Ids come from the database or were checked by the service; refusing anything else here
// keeps a stray path separator from ever reaching the file system.
bool isSafeId(std::string_view id) {
  // Accepts only 2 to 64 base62 characters. The minimum of two matters because pathOf uses the
  // first two characters as the folder name, so "ab" maps to root/ab/ab.png.
  return id.size() >= 2 && id.size() <= 64 &&
         std::all_of(id.begin(), id.end(), ShareKey::isBase62);
}

[[noreturn]] void raise(const std::string& what) {
  // errno is read when the exception is built, so callers that run close or unlink after a failure
  // save errno and restore it before calling this, as put and get do.
  throw std::system_error(errno, std::generic_category(), what);
}

// A single write may take fewer bytes than asked, so this loops, dropping the written prefix each
// time and retrying on EINTR. Empty input writes nothing.
void writeAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      raise("write " + path);
    }
    bytes.remove_prefix(std::size_t(n));
  }
}

// Syncing the folder's descriptor makes the new directory entry durable, not just the file's data.
// The descriptor is closed before rc is checked, so a failed fsync does not leak it.
void syncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) raise("open " + dir.string());
  const int rc = ::fsync(fd);
  ::close(fd);
  if (rc != 0) raise("fsync " + dir.string());
}

}  // namespace

FileBlobStore::FileBlobStore(fs::path root)
    : root_(std::move(root)), temporaries_(root_ / ".tmp") {
  // Creates the root and its .tmp folder in one call. put's O_EXCL create fails if this folder is
  // missing.
  fs::create_directories(temporaries_);
}

fs::path FileBlobStore::pathOf(std::string_view id) const {
  // No validation here, so callers check the id first. For example, id Ab3xYz9Q0k maps to
  // root/Ab/Ab3xYz9Q0k.png.
  return root_ / std::string(id.substr(0, 2)) / (std::string(id) + std::string(kSuffix));
}

bool FileBlobStore::put(std::string_view id, std::string_view bytes) {
  if (!isSafeId(id)) throw std::invalid_argument("unsafe blob id");
  const fs::path target = pathOf(id);
  // A random 16-character name keeps concurrent puts apart, and O_EXCL below fails rather than
  // reuse a name that already exists.
  const fs::path temporary = temporaries_ / (secrets::randomBase62(16) + ".part");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0640);
  if (fd < 0) raise("create " + temporary.string());
  // If the write or fsync throws, the half-written temporary is closed and unlinked before
  // rethrowing, so only a killed process leaves a .part behind.
  try {
    writeAll(fd, bytes, temporary);
    if (::fsync(fd) != 0) raise("fsync " + temporary.string());
  } catch (...) {
    ::close(fd);
    ::unlink(temporary.c_str());
    throw;
  }
  ::close(fd);

  // The two-character fanout folder is created on first use.
  fs::create_directories(target.parent_path());
  // RENAME_NOREPLACE: an id already on disk is reported, never overwritten.
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    // errno is saved because the unlink below can overwrite it.
    const int error = errno;
    ::unlink(temporary.c_str());
    // The temporary is already gone, so false tells the caller the id is taken and nothing was
    // written.
    if (error == EEXIST) return false;
    errno = error;
    raise("rename " + target.string());
  }
  // The rename itself must reach the disk before the row that points at the file commits.
  syncDirectory(target.parent_path());
  return true;
}

std::optional<std::string> FileBlobStore::get(std::string_view id) {
  // Unlike put, an id that fails the check is treated as absent instead of throwing.
  if (!isSafeId(id)) return std::nullopt;
  const fs::path path = pathOf(id);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    raise("open " + path.string());
  }
  struct stat st {};
  std::string bytes;
  // The reserve is only a hint. If fstat fails, the string simply grows as chunks arrive.
  if (::fstat(fd, &st) == 0) bytes.reserve(std::size_t(st.st_size));
  // Reads in 64 KiB chunks until read returns 0 at end of file.
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      errno = error;
      raise("read " + path.string());
    }
    bytes.append(buffer, std::size_t(n));
  }
  ::close(fd);
  return bytes;
}

void FileBlobStore::remove(std::string_view id) {
  if (!isSafeId(id)) return;
  const fs::path path = pathOf(id);
  // A file that is already missing counts as success, so repeated removes do not fail.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) raise("unlink " + path.string());
}

std::vector<std::string> FileBlobStore::list() {
  std::vector<std::string> ids;
  for (const fs::directory_entry& dir : fs::directory_iterator(root_)) {
    const std::string fanout = dir.path().filename().string();
    // Skips .tmp, which is four characters long and starts with a non-base62 dot, along with any
    // other entry that is not a two-character base62 folder.
    if (!dir.is_directory() || fanout.size() != 2 || !isSafeId(fanout)) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(dir.path())) {
      const std::string name = file.path().filename().string();
      if (!name.ends_with(kSuffix)) continue;
      const std::string id = name.substr(0, name.size() - kSuffix.size());
      // For example, ab/abc.png yields abc. The id is not checked against its folder name.
      if (isSafeId(id)) ids.push_back(id);
    }
  }
  return ids;
}

// Deletes every entry in the temporary folder, including any .part that a concurrent put is still
// writing, so it has to run before uploads start.
void FileBlobStore::removeLeftoverTemporaries() {
  for (const fs::directory_entry& entry : fs::directory_iterator(temporaries_))
    fs::remove(entry.path());
}

}  // namespace share
