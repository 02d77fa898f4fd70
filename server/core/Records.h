#pragma once
// The records the metadata store keeps: accounts, their keys' hashes and their uploads.

#include "Secrets.h"

#include <cstdint>
#include <optional>
#include <string>

namespace share {

struct Account {
  std::int64_t id = 0;
  std::string email;
  std::int64_t createdAt = 0;
};

struct Upload {
  std::string id;
  std::int64_t accountId = 0;
  std::int64_t size = 0;
  secrets::Digest deleteTokenHash{};
  std::int64_t createdAt = 0;
  std::optional<std::int64_t> expiresAt;  // seconds since 1970 UTC; none = never
  bool purged = false;              // expired and its file already removed
};

// What an account holds now: links still served and the bytes they occupy.
struct AccountUsage {
  std::int64_t activeLinks = 0;
  std::int64_t storedBytes = 0;
};

}  // namespace share
