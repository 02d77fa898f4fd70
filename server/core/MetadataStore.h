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

  // passwordHash is an argon2id string for accounts made on the web pages; empty for none.
  virtual AddAccountResult addAccount(std::string_view email, const secrets::Digest& keyHash,
                                      std::int64_t now, std::string_view passwordHash = {}) = 0;
  virtual std::optional<Account> accountById(std::int64_t accountId) = 0;
  // The stored password hash; empty when the account has no password.
  virtual std::string passwordHash(std::int64_t accountId) = 0;
  // Replaces every key of the account with this one, in one transaction.
  virtual void replaceKey(std::int64_t accountId, const secrets::Digest& keyHash,
                          std::int64_t now) = 0;
  // The account's uploads, newest first (expired ones included).
  virtual std::vector<Upload> uploadsOf(std::int64_t accountId) = 0;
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
