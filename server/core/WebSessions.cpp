/*
 * Keeps sessions in a map keyed by the SHA-256 of their token, so the map holds no token that
 * could be presented. Every method hashes the token it is given and works under one mutex. Expired
 * sessions are purged on each open and dropped when find meets them.
 */
#include "WebSessions.h"

#include <utility>

namespace share {

std::string WebSessions::open(std::int64_t accountId) {
  std::string token = secrets::newDeleteToken();
  // The CSRF token is a second random value, separate from the session token.
  WebSession session{accountId, secrets::newDeleteToken(), clock_.seconds() + lifetime_, {}};
  std::lock_guard lock(mutex_);
  const std::int64_t now = clock_.seconds();
  std::erase_if(sessions_, [&](const auto& entry) { return entry.second.expiresAt <= now; });
  sessions_[secrets::sha256(token)] = std::move(session);
  return token;
}

std::optional<WebSession> WebSessions::find(std::string_view token) {
  if (token.empty()) return std::nullopt;
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(secrets::sha256(token));
  if (it == sessions_.end()) return std::nullopt;
  if (it->second.expiresAt <= clock_.seconds()) {
    sessions_.erase(it);
    return std::nullopt;
  }
  // Returns a copy, so the caller sees no later change, such as a fresh key being set.
  return it->second;
}

void WebSessions::close(std::string_view token) {
  std::lock_guard lock(mutex_);
  sessions_.erase(secrets::sha256(token));
}

void WebSessions::setFreshKey(std::string_view token, std::string key) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(secrets::sha256(token));
  if (it != sessions_.end()) it->second.freshKey = std::move(key);
}

std::string WebSessions::takeFreshKey(std::string_view token) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(secrets::sha256(token));
  if (it == sessions_.end()) return {};
  return std::exchange(it->second.freshKey, std::string());
}

void WebSessions::closeAllOf(std::int64_t accountId) {
  std::lock_guard lock(mutex_);
  std::erase_if(sessions_, [&](const auto& entry) { return entry.second.accountId == accountId; });
}

}  // namespace share
