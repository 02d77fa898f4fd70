#pragma once
// The blob store as files under one folder: <root>/<first two characters>/<id>.png, written
// to <root>/.tmp first, flushed to disk and renamed into place.

#include "core/BlobStore.h"

#include <filesystem>

namespace share {

class FileBlobStore final : public BlobStore {
 public:
  explicit FileBlobStore(std::filesystem::path root);

  bool put(std::string_view id, std::string_view bytes) override;
  std::optional<std::string> get(std::string_view id) override;
  void remove(std::string_view id) override;
  std::vector<std::string> list() override;
  void removeLeftoverTemporaries() override;

  std::filesystem::path pathOf(std::string_view id) const;

 private:
  std::filesystem::path root_;
  std::filesystem::path temporaries_;
};

}  // namespace share
