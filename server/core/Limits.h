#pragma once
// The limits the core enforces per upload and per account; each is a server setting.

#include <cstdint>

namespace share {

struct Limits {
  std::int64_t maxUploadBytes = 25 * 1024 * 1024;
  int uploadsPerMinute = 30;
  std::int64_t accountQuotaBytes = std::int64_t{1} << 30;
};

}  // namespace share
