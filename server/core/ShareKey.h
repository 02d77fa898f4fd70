#pragma once
// The shape of a share API key, shared by the server that issues keys and the desktop client
// that sends them. Deliberately free of dependencies so either side can include it.

#include <cstddef>
#include <string_view>

namespace ShareKey {

// Every key starts with this prefix, so a pasted key is recognisable and a key pasted into
// the wrong field can be told apart from a typo.
inline constexpr std::string_view prefix = "veru_";

// Random base-62 characters after the prefix: 40 characters carry about 238 bits.
inline constexpr std::size_t randomLength = 40;

// Keys are accepted with at least this many random characters after the prefix.
inline constexpr std::size_t minRandomLength = 32;

inline constexpr std::string_view alphabet =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

inline constexpr bool isBase62(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

inline constexpr bool hasPrefix(std::string_view key) { return key.starts_with(prefix); }

// True when the key has the prefix followed by enough base-62 characters and nothing else.
inline constexpr bool isWellFormed(std::string_view key) {
  if (!hasPrefix(key)) return false;
  const std::string_view rest = key.substr(prefix.size());
  if (rest.size() < minRandomLength) return false;
  for (char c : rest)
    if (!isBase62(c)) return false;
  return true;
}

}  // namespace ShareKey
