/*
 * Test-side HTTP over loopback. HttpClient sends each request on one kept-alive Boost.Beast
 * connection, which it opens on first use and reopens after the server asks to close. Each call
 * returns a Reply with status, body and lower-cased headers, and the Reply helpers read JSON
 * without throwing. RawConnection is a plain blocking socket for sending arbitrary bytes and
 * reading whatever comes back, until close or a quiet timeout.
 */
#include "HttpClient.h"

#include "Multipart.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace sharetest {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

std::string Reply::header(const std::string& lowerName) const {
  const auto it = headers.find(lowerName);
  return it == headers.end() ? std::string() : it->second;
}

// Parses without exceptions; a body that is not JSON yields a discarded value, which error()
// treats as having no "error" field.
nlohmann::json Reply::json() const { return nlohmann::json::parse(body, nullptr, false); }

std::string Reply::error() const {
  const nlohmann::json j = json();
  return j.is_object() && j.contains("error") && j["error"].is_string()
             ? j["error"].get<std::string>()
             : std::string();
}

struct HttpClient::Impl {
  net::io_context io;
  net::ip::tcp::socket socket{io};
  beast::flat_buffer buffer;
  std::uint16_t port;
  bool connected = false;

  void connect() {
    // A new socket replaces one closed after a non-keep-alive reply, and clearing the buffer drops
    // bytes left from the old connection.
    socket = net::ip::tcp::socket(io);
    socket.connect({net::ip::make_address("127.0.0.1"), port});
    socket.set_option(net::ip::tcp::no_delay(true));
    buffer.clear();
    connected = true;
  }
};

HttpClient::HttpClient(std::uint16_t port) : impl_(std::make_unique<Impl>()) {
  impl_->port = port;
}

HttpClient::~HttpClient() = default;

Reply HttpClient::request(const std::string& method, const std::string& target,
                          const Headers& headers, const std::string& body) {
  Impl& d = *impl_;
  if (!d.connected) d.connect();
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : headers) req.set(name, value);
  req.body() = body;
  // Only requests of other methods get their payload fields prepared from the body; GET and HEAD
  // go out as built.
  if (method != "GET" && method != "HEAD") req.prepare_payload();
  http::write(d.socket, req);

  http::response_parser<http::string_body> parser;
  // Lifts Beast's default body limit so large downloads parse whole; HEAD replies are parsed
  // without a body even when they announce a length.
  parser.body_limit(std::numeric_limits<std::uint64_t>::max());
  parser.skip(method == "HEAD");
  http::read(d.socket, d.buffer, parser);
  const auto& res = parser.get();
  Reply reply;
  reply.status = res.result_int();
  reply.body = res.body();
  for (const auto& field : res) {
    std::string name(field.name_string());
    // Names are lower-cased so header() lookups match; a repeated header keeps its last value.
    std::transform(name.begin(), name.end(), name.begin(), ::tolower);
    reply.headers[name] = std::string(field.value());
  }
  // With connected false, the next request opens a new connection.
  if (!res.keep_alive()) {
    beast::error_code ignored;
    d.socket.close(ignored);
    d.connected = false;
  }
  return reply;
}

Reply upload(HttpClient& client, const std::string& key, const std::string& expires,
             const std::string& png) {
  return client.post("/api/upload",
                     {{"X-Veru-Key", key}, {"Content-Type", uploadContentType()}},
                     uploadBody(expires, png));
}

RawConnection::RawConnection(std::uint16_t port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("connect failed");
}

RawConnection::~RawConnection() { ::close(fd_); }

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE, so send
    // returns false.
    const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    sent += std::size_t(n);
  }
  return true;
}

bool RawConnection::waitReadable(int timeoutMs) {
  // POLLRDHUP also wakes the wait when the peer shuts its side down.
  pollfd p{fd_, POLLIN | POLLRDHUP, 0};
  return ::poll(&p, 1, timeoutMs) > 0;
}

std::string RawConnection::readAll(int timeoutMs) {
  std::string out;
  char buffer[4096];
  // Ends when a wait of timeoutMs sees nothing, or when recv reports a close (0) or an error.
  while (waitReadable(timeoutMs)) {
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    out.append(buffer, std::size_t(n));
  }
  return out;
}

}  // namespace sharetest
