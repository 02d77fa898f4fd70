#pragma once
// The metadata store on one SQLite database in WAL mode. One connection serialised by a
// mutex: every statement is a few microseconds, and SQLite has a single writer anyway.

#include "core/MetadataStore.h"

#include <filesystem>
#include <mutex>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace share {

class SqliteMetadataStore final : public MetadataStore {
 public:
  // Opens (creating if needed) the database file. Throws when it cannot.
  explicit SqliteMetadataStore(const std::filesystem::path& file);
  ~SqliteMetadataStore() override;
  SqliteMetadataStore(const SqliteMetadataStore&) = delete;
  SqliteMetadataStore& operator=(const SqliteMetadataStore&) = delete;

  AddAccountResult addAccount(std::string_view email, const secrets::Digest& keyHash,
                              std::int64_t now, std::string_view passwordHash = {}) override;
  std::optional<Account> accountById(std::int64_t accountId) override;
  std::string passwordHash(std::int64_t accountId) override;
  void replaceKey(std::int64_t accountId, const secrets::Digest& keyHash,
                  std::int64_t now) override;
  std::vector<Upload> uploadsOf(std::int64_t accountId) override;
  std::optional<Account> accountByKeyHash(const secrets::Digest& keyHash) override;
  std::optional<Account> accountByEmail(std::string_view email) override;
  std::vector<std::string> deleteAccount(std::int64_t accountId) override;
  AccountUsage usage(std::int64_t accountId, std::int64_t now) override;
  InsertUploadResult insertUpload(const Upload& upload, std::int64_t quotaBytes,
                                  std::int64_t now) override;
  std::optional<Upload> upload(std::string_view id) override;
  bool deleteUpload(std::string_view id) override;
  std::vector<std::string> expiredUnpurged(std::int64_t now, int limit) override;
  void markPurged(std::string_view id) override;
  bool ownsBlob(std::string_view id) override;

 private:
  class Query;
  Query query(const char* sql);
  void exec(const char* sql);
  void addPasswordColumnIfMissing();
  AccountUsage usageLocked(std::int64_t accountId, std::int64_t now);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace share
