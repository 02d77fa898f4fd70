#pragma once
// Random identifiers and secrets, and the hashes under which secrets are stored.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace share::secrets {

using Digest = std::array<std::uint8_t, 32>;

// Initialises libsodium; safe to call more than once. Throws when the library cannot start.
void init();

// n characters drawn uniformly from the base-62 alphabet.
std::string randomBase62(std::size_t n);

// A new API key: the shared prefix and the random part.
std::string newApiKey();

// A new upload id: 10 base-62 characters.
std::string newUploadId();

// A new delete token: 32 random bytes as unpadded URL-safe base64 (43 characters).
std::string newDeleteToken();

// SHA-256 of a secret. Keys and tokens are long random strings, so a fast hash is enough:
// there is no low-entropy password to stretch.
Digest sha256(std::string_view data);

std::string toHex(const std::uint8_t* data, std::size_t size);
inline std::string toHex(const Digest& d) { return toHex(d.data(), d.size()); }

bool equalConstantTime(const Digest& a, const Digest& b);

}  // namespace share::secrets
