/*
 * Carries out the service's operations over a metadata store, a blob store and a clock. An upload
 * authenticates the key, takes a rate-limit token, parses the form, checks lifetime, size and PNG
 * content, then stores the file before inserting the row that owns it. Opening, revoking and the
 * two sweepers read and change the same rows and files. The writing_ set, guarded by
 * writingMutex_, is shared between store and sweepOrphans so a file whose row has not yet
 * committed is never swept.
 */
#include "ShareService.h"

#include "EmailCheck.h"
#include "Messages.h"
#include "Multipart.h"
#include "PngCheck.h"
#include "ShareKey.h"

#include <algorithm>
#include <stdexcept>

namespace share {
namespace {

Failure fail(FailureKind kind, std::string message) { return Failure{kind, std::move(message)}; }

// Anything not shaped like an id from newUploadId is refused without a store lookup.
bool isUploadId(std::string_view id) {
  return id.size() == 10 && std::all_of(id.begin(), id.end(), ShareKey::isBase62);
}

// The lifetimes the client offers, in seconds; 0 means the link never expires.
std::optional<std::optional<std::int64_t>> parseLifetime(std::string_view text) {
  // Only the exact decimal text matches, so "3600 " or "03600" fail. The outer optional is empty
  // for bad text; "0" gives an engaged outer optional with an empty inner one, meaning no expiry.
  for (std::int64_t seconds : {3600, 86400, 604800, 2592000})
    if (text == std::to_string(seconds)) return std::optional<std::int64_t>(seconds);
  if (text == "0") return std::optional<std::int64_t>();
  return std::nullopt;
}

std::string activeLinksText(std::int64_t n) {
  if (n == 0) return "nenhum link ativo";
  if (n == 1) return "1 link ativo";
  return std::to_string(n) + " links ativos";
}

std::string trimSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

ShareService::ShareService(MetadataStore& metadata, BlobStore& blobs, const Clock& clock,
                           Limits limits, std::string publicUrl)
    : metadata_(metadata),
      blobs_(blobs),
      clock_(clock),
      limits_(limits),
      publicUrl_(trimSlashes(std::move(publicUrl))),
      rateLimiter_(clock, limits.uploadsPerMinute) {}

void ShareService::setPublicUrl(std::string url) { publicUrl_ = trimSlashes(std::move(url)); }

// The plain key is returned to the caller here; the store keeps only its SHA-256.
Outcome<std::string> ShareService::addAccount(std::string_view email) {
  if (!isPlausibleEmail(email)) return fail(FailureKind::BadRequest, messages::invalidEmail);
  std::string key = secrets::newApiKey();
  if (metadata_.addAccount(email, secrets::sha256(key), clock_.seconds()) ==
      AddAccountResult::EmailTaken)
    return fail(FailureKind::Conflict, messages::emailTaken);
  return key;
}

Outcome<Done> ShareService::deleteAccount(std::string_view email) {
  const std::optional<Account> account = metadata_.accountByEmail(email);
  if (!account) return fail(FailureKind::NotFound, "Conta não encontrada");
  // Rows go first: a crash after the commit leaves orphan files, which the sweeper removes.
  for (const std::string& id : metadata_.deleteAccount(account->id)) blobs_.remove(id);
  return Done{};
}

// The checks run in order so each failure gets its own message; a malformed key gets the same
// answer as an unknown one.
Outcome<Account> ShareService::authenticate(std::string_view key) {
  if (key.empty()) return fail(FailureKind::Unauthorized, messages::missingKey);
  if (!ShareKey::hasPrefix(key)) return fail(FailureKind::Unauthorized, messages::wrongKeyPrefix);
  if (!ShareKey::isWellFormed(key)) return fail(FailureKind::Unauthorized, messages::unknownKey);
  std::optional<Account> account = metadata_.accountByKeyHash(secrets::sha256(key));
  if (!account) return fail(FailureKind::Unauthorized, messages::unknownKey);
  return *account;
}

Outcome<UploadAnswer> ShareService::upload(std::string_view key, std::string_view contentType,
                                           std::string_view body) {
  Outcome<Account> account = authenticate(key);
  if (const Failure* f = failureOf(account)) return *f;
  const Account& owner = std::get<Account>(account);
  // The token is taken before the body is parsed, so refused uploads also use up allowance.
  if (!rateLimiter_.take(owner.id)) return fail(FailureKind::RateLimited, messages::rateLimited);

  const MultipartResult form = parseMultipart(contentType, body);
  if (form.error)
    return fail(FailureKind::BadRequest, messages::malformedMultipart(form.error->reason));
  const FormPart* expires = form.find("expires");
  const FormPart* file = form.find("file");
  if (!expires) return fail(FailureKind::BadRequest, messages::missingField("expires"));
  if (!file) return fail(FailureKind::BadRequest, messages::missingField("file"));
  const auto lifetime = parseLifetime(expires->data);
  if (!lifetime) return fail(FailureKind::BadRequest, messages::badExpires);
  // Size is checked before the PNG check, the costliest step.
  if (std::int64_t(file->data.size()) > limits_.maxUploadBytes)
    return fail(FailureKind::TooLarge, messages::tooLarge(limits_.maxUploadBytes));
  if (!checkPng(file->data)) return fail(FailureKind::NotPng, messages::notPng);
  return store(owner, file->data, *lifetime);
}

Outcome<UploadAnswer> ShareService::store(const Account& account, std::string_view png,
                                          std::optional<std::int64_t> lifetime) {
  // One timestamp serves the quota look, createdAt, expiresAt and the insert.
  const std::int64_t now = clock_.seconds();
  // An early look saves writing a file that the quota would refuse; the insert decides.
  if (metadata_.usage(account.id, now).storedBytes + std::int64_t(png.size()) >
      limits_.accountQuotaBytes)
    return fail(FailureKind::QuotaExceeded, messages::quotaExceeded);

  UploadAnswer answer;
  answer.deleteToken = secrets::newDeleteToken();
  Upload row;
  row.accountId = account.id;
  row.size = std::int64_t(png.size());
  row.deleteTokenHash = secrets::sha256(answer.deleteToken);
  row.createdAt = now;
  // With no lifetime, expiresAt stays empty and the link never expires.
  if (lifetime) row.expiresAt = now + *lifetime;

  // Ids are random: a collision is astronomically rare, but never overwrites anything.
  for (int attempt = 0; attempt < 5; ++attempt) {
    row.id = secrets::newUploadId();
    // Marked before the file is written so sweepOrphans skips it; Guard unmarks the id on every
    // exit, including continue and exceptions.
    beginWriting(row.id);
    struct Guard {
      ShareService* self;
      const std::string& id;
      ~Guard() { self->endWriting(id); }
    } guard{this, row.id};
    // A false put moves on to a fresh id.
    if (!blobs_.put(row.id, png)) continue;
    InsertUploadResult inserted;
    // If the insert throws, the file just written is removed before the exception goes on.
    try {
      inserted = metadata_.insertUpload(row, limits_.accountQuotaBytes, now);
    } catch (...) {
      blobs_.remove(row.id);
      throw;
    }
    if (inserted == InsertUploadResult::Inserted) {
      answer.id = row.id;
      answer.url = publicUrl_ + "/s/" + row.id;
      answer.expiresAt = row.expiresAt;
      return answer;
    }
    // Both IdTaken and OverQuota leave a file with no row, so it is removed; only IdTaken tries
    // another id.
    blobs_.remove(row.id);
    if (inserted == InsertUploadResult::OverQuota)
      return fail(FailureKind::QuotaExceeded, messages::quotaExceeded);
  }
  // Reached only after five attempts without an inserted row.
  throw std::runtime_error("no free upload id after 5 attempts");
}

Outcome<std::string> ShareService::ping(std::string_view key) {
  Outcome<Account> account = authenticate(key);
  if (const Failure* f = failureOf(account)) return *f;
  const Account& owner = std::get<Account>(account);
  const AccountUsage usage = metadata_.usage(owner.id, clock_.seconds());
  return owner.email + " · " + activeLinksText(usage.activeLinks);
}

Outcome<Done> ShareService::revoke(std::string_view id, std::string_view token) {
  if (!isUploadId(id)) return fail(FailureKind::NotFound, messages::unknownLink);
  const std::optional<Upload> row = metadata_.upload(id);
  if (!row) return fail(FailureKind::NotFound, messages::unknownLink);
  // The token is hashed and compared in constant time with the stored hash.
  if (!secrets::equalConstantTime(secrets::sha256(token), row->deleteTokenHash))
    return fail(FailureKind::Forbidden, messages::wrongToken);
  // The row goes first, so the link is gone at once even if removing the file fails.
  if (metadata_.deleteUpload(id)) blobs_.remove(id);
  return Done{};
}

Outcome<PublicImage> ShareService::open(std::string_view id) {
  if (!isUploadId(id)) return fail(FailureKind::NotFound, messages::unknownLink);
  const std::optional<Upload> row = metadata_.upload(id);
  if (!row) return fail(FailureKind::NotFound, messages::unknownLink);
  const std::int64_t now = clock_.seconds();
  // An expiry equal to now already counts as expired.
  if (row->purged || (row->expiresAt && *row->expiresAt <= now))
    return fail(FailureKind::Gone, messages::expiredLink);
  std::optional<std::string> bytes = blobs_.get(id);
  // A live row whose file is missing reads as an unknown link.
  if (!bytes) return fail(FailureKind::NotFound, messages::unknownLink);
  PublicImage image;
  image.bytes = std::move(*bytes);
  // The bytes under an id never change, so the id itself is a strong validator.
  image.etag = "\"" + row->id + "\"";
  // The cache lifetime is the smaller of the cap and the seconds left, so a link expiring in 120
  // seconds is cached for at most 120.
  image.maxAgeSeconds =
      row->expiresAt ? std::min(kMaxCacheSeconds, *row->expiresAt - now) : kMaxCacheSeconds;
  return image;
}

// Works in batches of 256 oldest-first rows, removing each file before marking its row purged.
int ShareService::sweepExpired() {
  constexpr int kBatch = 256;
  int removed = 0;
  for (;;) {
    const std::vector<std::string> ids = metadata_.expiredUnpurged(clock_.seconds(), kBatch);
    for (const std::string& id : ids) {
      blobs_.remove(id);
      metadata_.markPurged(id);
      ++removed;
    }
    // A full batch may mean more remain, so another round is fetched; a short one ends the sweep.
    if (int(ids.size()) < kBatch) return removed;
  }
}

int ShareService::sweepOrphans() {
  int removed = 0;
  for (const std::string& id : blobs_.list()) {
    // An upload marks its id before writing the file and clears it after its row commits,
    // so asking in this order never mistakes an upload in progress for an orphan.
    if (isBeingWritten(id) || metadata_.ownsBlob(id)) continue;
    blobs_.remove(id);
    ++removed;
  }
  return removed;
}

// writing_ is read and changed only under writingMutex_, since store and the sweepers run on
// different threads.
void ShareService::beginWriting(const std::string& id) {
  std::lock_guard lock(writingMutex_);
  writing_.insert(id);
}

void ShareService::endWriting(const std::string& id) {
  std::lock_guard lock(writingMutex_);
  writing_.erase(id);
}

bool ShareService::isBeingWritten(const std::string& id) {
  std::lock_guard lock(writingMutex_);
  return writing_.contains(id);
}

}  // namespace share
