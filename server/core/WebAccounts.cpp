/*
 * Carries out the account pages' actions against the metadata and blob stores. Sign-up checks the
 * input, then stores the password hash and the hash of a fresh API key. Sign-in consults the
 * throttle before checking the password. The rest list, revoke and delete by account id. Rows are
 * removed before files, so a link disappears even if its file stays behind.
 */
#include "WebAccounts.h"

#include "EmailCheck.h"
#include "LinkLifetime.h"
#include "Messages.h"
#include "Passwords.h"

namespace share {
namespace {

Failure fail(FailureKind kind, std::string message) { return Failure{kind, std::move(message)}; }

// The empty case is checked first so it gets its own message; the lengths are counted in bytes.
std::optional<Failure> checkPassword(std::string_view password) {
  if (password.empty()) return fail(FailureKind::BadRequest, messages::missingPassword);
  if (password.size() < kMinPasswordLength)
    return fail(FailureKind::BadRequest, messages::shortPassword);
  if (password.size() > kMaxPasswordLength)
    return fail(FailureKind::BadRequest, messages::longPassword);
  return std::nullopt;
}

}  // namespace

Outcome<NewAccount> WebAccounts::signUp(std::string_view email, std::string_view password) {
  if (email.empty()) return fail(FailureKind::BadRequest, messages::missingEmail);
  if (!isPlausibleEmail(email)) return fail(FailureKind::BadRequest, messages::invalidEmail);
  if (auto bad = checkPassword(password)) return *bad;
  // A cheap look first spares an argon2id hash for a name already taken; the insert decides.
  if (metadata_.accountByEmail(email)) return fail(FailureKind::Conflict, messages::emailTaken);
  NewAccount made;
  made.apiKey = secrets::newApiKey();
  if (metadata_.addAccount(email, secrets::sha256(made.apiKey), clock_.seconds(),
                           passwords::hash(password)) == AddAccountResult::EmailTaken)
    return fail(FailureKind::Conflict, messages::emailTaken);
  // Reads the row back so it is returned with the id the store gave it.
  made.account = *metadata_.accountByEmail(email);
  return made;
}

Outcome<Account> WebAccounts::signIn(std::string_view email, std::string_view password,
                                     const std::string& address) {
  if (email.empty()) return fail(FailureKind::BadRequest, messages::missingEmail);
  if (password.empty()) return fail(FailureKind::BadRequest, messages::missingPassword);
  // There are two throttle keys, the client's address and the lower-cased e-mail, so "A@x" and
  // "a@x" share one count; the attempt is refused if either key is blocked.
  const std::string byAddress = "address " + address;
  std::string byAccount = "account ";
  for (char c : email) byAccount += char(std::tolower(static_cast<unsigned char>(c)));
  if (throttle_.blocked(byAddress) || throttle_.blocked(byAccount))
    return fail(FailureKind::RateLimited, messages::tooManySignIns);

  // A password over kMaxPasswordLength is treated as wrong without a lookup, so it is never
  // verified, yet it still counts as a failure.
  const std::optional<Account> account =
      password.size() <= kMaxPasswordLength ? metadata_.accountByEmail(email) : std::nullopt;
  // An unknown e-mail and a wrong password give the same message, and each adds a failure to both
  // keys.
  if (!account || !passwords::verify(metadata_.passwordHash(account->id), password)) {
    throttle_.recordFailure(byAddress);
    throttle_.recordFailure(byAccount);
    return fail(FailureKind::Unauthorized, messages::wrongSignIn);
  }
  return *account;
}

std::vector<LinkRow> WebAccounts::links(std::int64_t accountId) {
  const std::int64_t now = clock_.seconds();
  std::vector<LinkRow> rows;
  for (const Upload& u : metadata_.uploadsOf(accountId)) {
    // A link is live when it is not purged and either has no expiry or expires after now; with
    // expiresAt 1000 and now 1000 it is not live.
    const bool live = !u.purged && (!u.expiresAt || *u.expiresAt > now);
    rows.push_back(LinkRow{u.id, u.size, remainingLifetimeText(u, now), live});
  }
  return rows;
}

bool WebAccounts::revoke(std::int64_t accountId, std::string_view id) {
  const std::optional<Upload> row = metadata_.upload(id);
  if (!row || row->accountId != accountId) return false;
  // The row goes first, so the link is gone at once even if removing the file fails.
  if (metadata_.deleteUpload(id)) blobs_.remove(id);
  return true;
}

std::string WebAccounts::newKey(std::int64_t accountId) {
  std::string key = secrets::newApiKey();
  metadata_.replaceKey(accountId, secrets::sha256(key), clock_.seconds());
  return key;
}

void WebAccounts::deleteAccount(std::int64_t accountId) {
  // The store deletes the rows and returns the upload ids, and their files are removed afterwards.
  for (const std::string& id : metadata_.deleteAccount(accountId)) blobs_.remove(id);
}

}  // namespace share
