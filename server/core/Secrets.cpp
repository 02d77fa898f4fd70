/*
 * Makes random ids, keys and delete tokens with libsodium and hashes or compares the secrets that
 * are stored. init must succeed before any of the random functions is used.
 */
#include "Secrets.h"

#include "ShareKey.h"

#include <sodium.h>

#include <stdexcept>

namespace share::secrets {

void init() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium não pôde ser iniciada");
}

std::string randomBase62(std::size_t n) {
  std::string out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(ShareKey::alphabet[randombytes_uniform(ShareKey::alphabet.size())]);
  return out;
}

std::string newApiKey() {
  return std::string(ShareKey::prefix) + randomBase62(ShareKey::randomLength);
}

std::string newUploadId() { return randomBase62(10); }

std::string newDeleteToken() {
  std::array<unsigned char, 32> bytes;
  randombytes_buf(bytes.data(), bytes.size());
  const int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
  // The encoded length includes a terminating NUL; cutting at it leaves the 43 characters.
  out.resize(out.find('\0'));
  return out;
}

Digest sha256(std::string_view data) {
  Digest d;
  crypto_hash_sha256(d.data(), reinterpret_cast<const unsigned char*>(data.data()), data.size());
  return d;
}

std::string toHex(const std::uint8_t* data, std::size_t size) {
  // sodium_bin2hex needs room for its NUL, which pop_back then removes.
  std::string out(size * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), data, size);
  out.pop_back();
  return out;
}

// sodium_memcmp takes the same time wherever the digests differ.
bool equalConstantTime(const Digest& a, const Digest& b) {
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace share::secrets
