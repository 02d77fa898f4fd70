#pragma once
// The server's core: accounts and keys, uploads, public links, revocation, expiry and limits.
// It speaks in plain values and Failures; the HTTP front translates both.

#include "BlobStore.h"
#include "Clock.h"
#include "Failure.h"
#include "Limits.h"
#include "MetadataStore.h"
#include "RateLimiter.h"

#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace share {

struct UploadAnswer {
  std::string id;
  std::string url;
  std::optional<std::int64_t> expiresAt;
  std::string deleteToken;
};

struct PublicImage {
  std::string bytes;
  std::string etag;  // quoted, ready for the header
  std::int64_t maxAgeSeconds = 0;
};

// Public links may be kept by caches for at most this long, so a revoked link leaves them soon.
inline constexpr std::int64_t kMaxCacheSeconds = 300;

class ShareService {
 public:
  ShareService(MetadataStore& metadata, BlobStore& blobs, const Clock& clock, Limits limits,
               std::string publicUrl);

  const Limits& limits() const { return limits_; }
  // The base of the links handed out; set before serving (the port may be known only then).
  void setPublicUrl(std::string url);
  const std::string& publicUrl() const { return publicUrl_; }
  MetadataStore& metadata() { return metadata_; }
  BlobStore& blobs() { return blobs_; }
  const Clock& clock() const { return clock_; }

  // A new account; the value is its API key, which is stored only as a hash.
  Outcome<std::string> addAccount(std::string_view email);
  // Removes the account, its key and every file it uploaded.
  Outcome<Done> deleteAccount(std::string_view email);

  Outcome<UploadAnswer> upload(std::string_view key, std::string_view contentType,
                               std::string_view body);
  // A short status naming the account and how many of its links are live.
  Outcome<std::string> ping(std::string_view key);
  Outcome<Done> revoke(std::string_view id, std::string_view token);
  Outcome<PublicImage> open(std::string_view id);

  // Removes the files of expired uploads; returns how many.
  int sweepExpired();
  // Removes stored files that no row owns (left by a crash between file and row).
  int sweepOrphans();

 private:
  Outcome<Account> authenticate(std::string_view key);
  Outcome<UploadAnswer> store(const Account& account, std::string_view png,
                              std::optional<std::int64_t> lifetime);
  void beginWriting(const std::string& id);
  void endWriting(const std::string& id);
  bool isBeingWritten(const std::string& id);

  MetadataStore& metadata_;
  BlobStore& blobs_;
  const Clock& clock_;
  const Limits limits_;
  std::string publicUrl_;
  RateLimiter rateLimiter_;
  std::mutex writingMutex_;
  std::set<std::string> writing_;  // ids whose file exists before their row
};

}  // namespace share
