#pragma once
// Signed-in browsers: a random session token (kept only as a hash) names an account and
// carries the CSRF token its forms must echo. Held in memory: a restart signs everyone out.

#include "Clock.h"
#include "Secrets.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace share {

struct WebSession {
  std::int64_t accountId = 0;
  std::string csrfToken;
  std::int64_t expiresAt = 0;
  std::string freshKey;  // a key just made, shown on the next dashboard only
};

class WebSessions {
 public:
  explicit WebSessions(const Clock& clock, std::int64_t lifetimeSeconds = 12 * 3600)
      : clock_(clock), lifetime_(lifetimeSeconds) {}

  // Returns the new session's token, for the cookie.
  std::string open(std::int64_t accountId);
  std::optional<WebSession> find(std::string_view token);
  void close(std::string_view token);
  void setFreshKey(std::string_view token, std::string key);
  // The fresh key, if any, which is forgotten as it is taken.
  std::string takeFreshKey(std::string_view token);
  void closeAllOf(std::int64_t accountId);

 private:
  const Clock& clock_;
  const std::int64_t lifetime_;
  std::mutex mutex_;
  std::map<secrets::Digest, WebSession> sessions_;
};

}  // namespace share
