#pragma once
// What the web pages do with accounts: sign up with a password, sign in (throttled), list
// and revoke one's links, make a new API key, delete the account. No HTTP here.

#include "BlobStore.h"
#include "Clock.h"
#include "Failure.h"
#include "MetadataStore.h"
#include "SignInThrottle.h"

#include <string>
#include <string_view>
#include <vector>

namespace share {

struct NewAccount {
  Account account;
  std::string apiKey;  // shown once; only its hash is stored
};

struct LinkRow {
  std::string id;
  std::int64_t size = 0;
  std::string lifetimeText;
  bool live = false;
};

inline constexpr std::size_t kMaxPasswordLength = 256;
inline constexpr std::size_t kMinPasswordLength = 8;

class WebAccounts {
 public:
  WebAccounts(MetadataStore& metadata, BlobStore& blobs, const Clock& clock)
      : metadata_(metadata), blobs_(blobs), clock_(clock), throttle_(clock, 10, 15 * 60) {}

  Outcome<NewAccount> signUp(std::string_view email, std::string_view password);
  // address is the client's network address, throttled alongside the account.
  Outcome<Account> signIn(std::string_view email, std::string_view password,
                          const std::string& address);
  std::optional<Account> account(std::int64_t accountId) { return metadata_.accountById(accountId); }
  AccountUsage usage(std::int64_t accountId) { return metadata_.usage(accountId, clock_.seconds()); }
  std::vector<LinkRow> links(std::int64_t accountId);
  // Revokes the link only when the account owns it; false otherwise.
  bool revoke(std::int64_t accountId, std::string_view id);
  // The old key stops working as this returns; the new one is the value.
  std::string newKey(std::int64_t accountId);
  void deleteAccount(std::int64_t accountId);

 private:
  MetadataStore& metadata_;
  BlobStore& blobs_;
  const Clock& clock_;
  SignInThrottle throttle_;
};

}  // namespace share
