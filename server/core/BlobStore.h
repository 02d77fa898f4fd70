#pragma once
// The uploaded images' bytes, by upload id. Files on disk today; an object store later.
// Every method is safe to call from several threads.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace share {

class BlobStore {
 public:
  virtual ~BlobStore() = default;

  // Stores the bytes durably under the id before returning true; false when the id is
  // already taken (nothing is overwritten). Throws on I/O failure, leaving nothing behind.
  virtual bool put(std::string_view id, std::string_view bytes) = 0;
  virtual std::optional<std::string> get(std::string_view id) = 0;
  // Removing an absent blob is not an error.
  virtual void remove(std::string_view id) = 0;
  virtual std::vector<std::string> list() = 0;
  // Removes half-written files left by a crash; call before serving.
  virtual void removeLeftoverTemporaries() = 0;
};

}  // namespace share
