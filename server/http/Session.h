#pragma once
// One client connection: read a request within the limits, answer it, repeat while the
// client keeps the connection alive. Stream is a TCP stream or a TLS stream over one.

#include "ApiRoutes.h"
#include "HttpSettings.h"
#include "core/Messages.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace share {

namespace beast = boost::beast;
namespace net = boost::asio;

// What every session shares: the routes, the worker pool, the limits and the live count.
struct SessionContext {
  const ApiRoutes& routes;
  net::thread_pool& workers;
  const HttpSettings& settings;
  std::int64_t maxUploadBytes;
  std::uint64_t bodyLimit;
  // Shared ownership: sessions still queued when the server is destroyed end after it.
  std::shared_ptr<std::atomic<int>> connections;
  std::function<void(const std::string&)> logError;
};

template <class Stream>
class Session : public std::enable_shared_from_this<Session<Stream>> {
 public:
  template <class... StreamArgs>
  explicit Session(const SessionContext& context, StreamArgs&&... args)
      : context_(context), stream_(std::forward<StreamArgs>(args)...) {}

  ~Session() { context_.connections->fetch_sub(1); }

  void start() {
    beast::error_code ec;
    peer_ = lowest().socket().remote_endpoint(ec).address().to_string();
    if constexpr (isTls) {
      lowest().expires_after(context_.settings.requestTimeout);
      stream_.async_handshake(net::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code ec) {
                                if (!ec) self->readRequest();
                              });
    } else {
      readRequest();
    }
  }

 private:
  static constexpr bool isTls = !std::is_same_v<Stream, beast::tcp_stream>;

  beast::tcp_stream& lowest() { return beast::get_lowest_layer(stream_); }

  void readRequest() {
    parser_.emplace();
    parser_->header_limit(context_.settings.maxHeaderBytes);
    parser_->body_limit(context_.bodyLimit);
    // One deadline for the whole request: a client trickling bytes is cut off with it.
    lowest().expires_after(context_.settings.requestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                       self->onRead(ec);
                     });
  }

  void onRead(beast::error_code ec) {
    if (!ec) return dispatch();
    if (ec == http::error::end_of_stream) return shutdown();
    // Timeouts close the stream, and a reset connection cannot be answered either.
    if (ec.category() != beast::error_code(http::error::end_of_stream).category()) return;
    if (ec == http::error::header_limit)
      return answerAndClose(http::status::request_header_fields_too_large,
                            messages::headersTooLarge);
    if (ec == http::error::body_limit)
      return answerAndClose(http::status::payload_too_large,
                            messages::tooLarge(context_.maxUploadBytes));
    answerAndClose(http::status::bad_request, messages::malformedRequest);
  }

  // The service blocks (hashing, decoding, fsync, SQLite): run it on the worker pool and
  // come back to this connection's strand to write.
  void dispatch() {
    auto request = std::make_shared<HttpRequest>(parser_->release());
    net::post(context_.workers, [self = this->shared_from_this(), request] {
      auto response = std::make_shared<HttpResponse>(self->answer(*request));
      net::post(self->stream_.get_executor(),
                [self, response] { self->write(response, !response->keep_alive()); });
    });
  }

  HttpResponse answer(const HttpRequest& request) {
    try {
      return context_.routes.handle(request, peer_);
    } catch (const std::exception& e) {
      context_.logError(e.what());
      return ApiRoutes::error(http::status::internal_server_error, messages::internalError,
                              request.version(), false);
    }
  }

  void answerAndClose(http::status status, std::string_view message) {
    write(std::make_shared<HttpResponse>(ApiRoutes::error(status, message, 11, false)), true);
  }

  void write(std::shared_ptr<HttpResponse> response, bool close) {
    response_ = std::move(response);
    lowest().expires_after(context_.settings.requestTimeout);
    http::async_write(stream_, *response_,
                      [self = this->shared_from_this(), close](beast::error_code ec, std::size_t) {
                        self->response_.reset();
                        if (ec) return;
                        if (close) return self->shutdown();
                        self->readRequest();
                      });
  }

  void shutdown() {
    if constexpr (isTls) {
      lowest().expires_after(context_.settings.requestTimeout);
      stream_.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
    } else {
      beast::error_code ignored;
      stream_.socket().shutdown(net::ip::tcp::socket::shutdown_send, ignored);
    }
  }

  SessionContext context_;
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<HttpResponse> response_;
  std::string peer_;
};

}  // namespace share
