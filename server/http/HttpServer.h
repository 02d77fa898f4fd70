#pragma once
// The network front: accepts connections (plain or TLS), reads requests within the limits,
// hands them to the routes on a worker pool and writes the answers.

#include "HttpSettings.h"

#include <cstdint>
#include <memory>

namespace share {

class ShareService;

class HttpServer {
 public:
  HttpServer(ShareService& service, HttpSettings settings);
  ~HttpServer();

  // Binds the listening socket and returns its port (the chosen one when 0 was asked).
  // Throws when the address cannot be bound or the TLS files cannot be read.
  std::uint16_t listen();
  // Serves until stop() or SIGINT/SIGTERM; returns after every thread has ended.
  void run();
  // Safe from any thread.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace share
