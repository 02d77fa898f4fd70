#pragma once
// The loose e-mail shape accepted for accounts: something@something, no spaces or controls.

#include <algorithm>
#include <string_view>

namespace share {

inline bool isPlausibleEmail(std::string_view email) {
  const std::size_t at = email.find('@');
  if (email.size() > 254 || at == 0 || at == std::string_view::npos || at + 1 == email.size())
    return false;
  return std::none_of(email.begin(), email.end(),
                      [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}

}  // namespace share
