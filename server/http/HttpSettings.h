#pragma once
// How the HTTP front listens and the limits it puts on each connection.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace share {

struct TlsFiles {
  std::string certificateChain;
  std::string privateKey;
};

struct HttpSettings {
  std::string address = "127.0.0.1";
  std::uint16_t port = 8080;  // 0 picks a free port
  std::uint32_t maxHeaderBytes = 16 * 1024;
  // Reading one whole request (or writing one answer) must finish within this time; it
  // also bounds how long an idle kept-alive connection stays open.
  std::chrono::milliseconds requestTimeout{60'000};
  int ioThreads = 2;
  int workers = 8;  // run uploads, pings and reads of stored files off the network threads
  int maxConnections = 1024;
  std::optional<TlsFiles> tls;
  bool openSignup = true;  // off: accounts only through `account add`
};

}  // namespace share
