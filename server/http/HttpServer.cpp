/*
 * Runs the network side. listen binds the acceptor and loads the TLS certificate when one is
 * configured. run arms the signal handler, starts accepting and drives one io_context from the
 * calling thread plus extra threads. Each accepted socket becomes a plain or TLS Session sharing
 * one SessionContext. Sessions hand requests to the worker pool, so run and the destructor both
 * join that pool. listen must come before run, because the TLS context and the bound acceptor are
 * made there.
 */
#include "HttpServer.h"

#include "Session.h"
#include "core/ShareService.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>

#include <iostream>
#include <mutex>
#include <thread>
#include <vector>

namespace share {

namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

// Room for the multipart framing around the largest accepted file.
constexpr std::uint64_t kMultipartOverhead = 64 * 1024;

// Network and worker threads may log at the same time; the static mutex keeps each message on its
// own line.
void logError(const std::string& message) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::cerr << "zivozodu-share: erro: " << message << std::endl;
}

}  // namespace

struct HttpServer::Impl {
  // Member order matters here. settings is declared before pages and context, so it has been moved
  // in before they read it. connections is declared before context, which copies its pointer. The
  // body limit is the upload cap plus kMultipartOverhead.
  Impl(ShareService& service, HttpSettings s)
      : settings(std::move(s)),
        // Cookies are Secure when the browser reaches us over TLS: ours, or a terminator's in
        // front of a public https:// address.
        pages(service, settings.openSignup,
              settings.tls.has_value() || service.publicUrl().starts_with("https://")),
        routes(service, &pages),
        workers(std::size_t(std::max(1, settings.workers))),
        acceptor(net::make_strand(io)),
        signals(io, SIGINT, SIGTERM),
        context{routes,
                workers,
                settings,
                service.limits().maxUploadBytes,
                std::uint64_t(service.limits().maxUploadBytes) + kMultipartOverhead,
                connections,
                logError} {}

  void accept() {
    // Each connection gets its own strand, so one session's handlers never run at the same time
    // even with several io threads.
    acceptor.async_accept(net::make_strand(io), [this](beast::error_code ec, tcp::socket socket) {
      // operation_aborted means the accept was cancelled, so the loop ends. Any other error drops
      // that one attempt and keeps accepting.
      if (ec == net::error::operation_aborted) return;
      if (!ec) startSession(std::move(socket));
      accept();
    });
  }

  void startSession(tcp::socket socket) {
    // Past the cap a connection is closed at once: the cap is what bounds memory.
    if (connections->fetch_add(1) >= settings.maxConnections) {
      connections->fetch_sub(1);
      return;
    }
    if (tls)
      std::make_shared<Session<beast::ssl_stream<beast::tcp_stream>>>(context, std::move(socket),
                                                                      *tls)
          ->start();
    else
      std::make_shared<Session<beast::tcp_stream>>(context, std::move(socket))->start();
  }

  HttpSettings settings;
  WebRoutes pages;
  ApiRoutes routes;
  net::io_context io;
  net::thread_pool workers;
  tcp::acceptor acceptor;
  net::signal_set signals;
  std::optional<ssl::context> tls;
  std::shared_ptr<std::atomic<int>> connections = std::make_shared<std::atomic<int>>(0);
  SessionContext context;
};

HttpServer::HttpServer(ShareService& service, HttpSettings settings)
    : impl_(std::make_unique<Impl>(service, std::move(settings))) {}

HttpServer::~HttpServer() {
  impl_->workers.join();
}

std::uint16_t HttpServer::listen() {
  Impl& d = *impl_;
  if (d.settings.tls) {
    // The TLS context is made here rather than in the constructor, so unreadable certificate or
    // key files throw from listen. SSLv2, SSLv3, TLS 1.0 and TLS 1.1 are refused.
    d.tls.emplace(ssl::context::tls_server);
    d.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    d.tls->use_certificate_chain_file(d.settings.tls->certificateChain);
    d.tls->use_private_key_file(d.settings.tls->privateKey, ssl::context::pem);
  }
  const tcp::endpoint endpoint(net::ip::make_address(d.settings.address), d.settings.port);
  d.acceptor.open(endpoint.protocol());
  d.acceptor.set_option(net::socket_base::reuse_address(true));
  d.acceptor.bind(endpoint);
  d.acceptor.listen(net::socket_base::max_listen_connections);
  // When port 0 was asked, the system picks a port and this returns it.
  return d.acceptor.local_endpoint().port();
}

void HttpServer::run() {
  Impl& d = *impl_;
  d.signals.async_wait([this](beast::error_code ec, int) {
    if (!ec) stop();
  });
  d.accept();
  std::vector<std::thread> threads;
  // The calling thread is one of the io threads. ioThreads 2 starts one extra thread, and a value
  // of 0 or less runs on the caller alone.
  for (int i = 1; i < std::max(1, d.settings.ioThreads); ++i)
    threads.emplace_back([&d] { d.io.run(); });
  d.io.run();
  for (std::thread& t : threads) t.join();
  // Joining the pool waits for requests already handed to workers.
  d.workers.join();
}

void HttpServer::stop() {
  // Posting the stop to the io_context lets any thread call it, including the signal handler.
  net::post(impl_->io, [this] { impl_->io.stop(); });
}

}  // namespace share
