#pragma once

#include <QString>

#include <optional>

// The secret store behind the API keys and the share key: one generic secret per account
// under the service "com.ridoziz.zivozodu", kept by the desktop's Secret Service.
//
// Calls are synchronous: a missing item, an unreadable one, a locked or absent service all
// read as none, and `set` then answers false. Each call waits at most `answerTimeoutMs` for
// the service, so an unresponsive one cannot hang the caller; it then counts as absent. A
// save the user makes in the settings may wait longer (`userWaitMs`): the service may first
// ask them to unlock the keyring. Secrets are never written anywhere else and never logged.
namespace Keychain {

inline constexpr const char *service = "com.ridoziz.zivozodu";
inline constexpr int answerTimeoutMs = 2000;
inline constexpr int userWaitMs = 180'000;

std::optional<QString> get(const QString &account);

// Replaces the secret of `account` with the UTF-8 bytes of `value`, in one step (the item
// with the same attributes is replaced, so a reader never finds the account empty meanwhile);
// an empty `value` deletes every item of the account. True when the store now holds exactly
// that; false when the service refused, was locked or did not answer within `waitMs`.
[[nodiscard]] bool set(const QString &value, const QString &account, int waitMs = answerTimeoutMs);

// Whether a Secret Service answers on the session bus at all. Where none does, keys cannot
// be kept and the settings say so next to the key fields.
bool isAvailable();

} // namespace Keychain
