#pragma once
// A small blocking HTTP/1.1 client for tests and benchmarks, on loopback.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace sharetest {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Reply {
  int status = 0;
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string header(const std::string& lowerName) const;
  nlohmann::json json() const;  // null when the body is not JSON
  std::string error() const;    // the "error" text, or "" when absent
};

// One connection kept alive across requests.
class HttpClient {
 public:
  explicit HttpClient(std::uint16_t port);
  ~HttpClient();

  Reply request(const std::string& method, const std::string& target, const Headers& headers = {},
                const std::string& body = {});
  Reply post(const std::string& target, const Headers& headers = {}, const std::string& body = {}) {
    return request("POST", target, headers, body);
  }
  Reply get(const std::string& target, const Headers& headers = {}) {
    return request("GET", target, headers);
  }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The upload request of the desktop client.
Reply upload(HttpClient& client, const std::string& key, const std::string& expires,
             const std::string& png);

// A raw TCP connection to send arbitrary bytes, as hostile clients do.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port);
  ~RawConnection();
  // False once the peer has closed or reset the connection.
  bool send(const std::string& bytes);
  // Waits up to timeoutMs for the peer to send something or close; true when it did.
  bool waitReadable(int timeoutMs);
  // Reads until the peer closes (or timeoutMs passes between reads); returns what came.
  std::string readAll(int timeoutMs);

 private:
  int fd_ = -1;
};

}  // namespace sharetest
