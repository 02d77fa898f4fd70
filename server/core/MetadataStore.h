#pragma once
// Accounts, key hashes and upload rows. SQLite today; any transactional database later.
// Every method is safe to call from several threads.

#include "Records.h"

#include <string>
#include <string_view>
#include <vector>

namespace share {

enum class AddAccountResult { Added, EmailTaken };
enum class InsertUploadResult { Inserted, IdTaken, OverQuota };

class MetadataStore {
 public:
  virtual ~MetadataStore() = default;

  virtual AddAccountResult addAccount(std::string_view email, const secrets::Digest& keyHash,
                                      std::int64_t now) = 0;
  virtual std::optional<Account> accountByKeyHash(const secrets::Digest& keyHash) = 0;
  virtual std::optional<Account> accountByEmail(std::string_view email) = 0;
  // Removes the account, its keys and its upload rows; returns the ids whose files must go.
  virtual std::vector<std::string> deleteAccount(std::int64_t accountId) = 0;

  virtual AccountUsage usage(std::int64_t accountId, std::int64_t now) = 0;
  // Inserts the row only if the account's live bytes plus this upload stay within quota;
  // the check and the insert are one transaction.
  virtual InsertUploadResult insertUpload(const Upload& upload, std::int64_t quotaBytes,
                                          std::int64_t now) = 0;
  virtual std::optional<Upload> upload(std::string_view id) = 0;
  virtual bool deleteUpload(std::string_view id) = 0;

  // Uploads past their expiry whose files are still stored, oldest first.
  virtual std::vector<std::string> expiredUnpurged(std::int64_t now, int limit) = 0;
  virtual void markPurged(std::string_view id) = 0;
  // Whether a row still owns a stored file under this id.
  virtual bool ownsBlob(std::string_view id) = 0;
};

}  // namespace share
