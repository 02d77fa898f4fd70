// The server's own HTTPS: with a certificate and key it speaks TLS and only TLS.

#include "support/ServerProcess.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace sharetest;
namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;

TEST(Tls, ServesTheApiOverHttpsWithItsOwnCertificate) {
  TempDir dir;
  const std::string cert = (dir.path() / "cert.pem").string();
  const std::string key = (dir.path() / "key.pem").string();
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-keyout " + key + " -out " + cert + " 2>/dev/null";
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a certificate";
  std::string apiKey = addAccount(dir.path() / "data", "ana@example.com");
  apiKey.pop_back();
  // The account is made in dir/data, the data folder the server is started on, together with the
  // certificate and key.
  ServerProcess server(dir.path() / "data", {"--tls-cert", cert, "--tls-key", key}, "https");

  net::io_context io;
  net::ssl::context tls(net::ssl::context::tls_client);
  // Only the generated certificate is trusted, and verify_peer makes the handshake fail if the
  // server shows any other.
  tls.load_verify_file(cert);
  beast::ssl_stream<beast::tcp_stream> stream(io, tls);
  stream.set_verify_mode(net::ssl::verify_peer);
  beast::get_lowest_layer(stream).connect({net::ip::make_address("127.0.0.1"), server.port()});
  stream.handshake(net::ssl::stream_base::client);

  // 11 is HTTP/1.1; the empty-bodied POST states length 0 explicitly.
  http::request<http::empty_body> req{http::verb::post, "/api/ping", 11};
  req.set(http::field::host, "127.0.0.1");
  req.set("X-Veru-Key", apiKey);
  req.content_length(0);
  http::write(stream, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(stream, buffer, res);
  EXPECT_EQ(res.result_int(), 200);
  // The new account has no links, so the ping reports none active.
  EXPECT_EQ(res.body(), "{\"message\":\"ana@example.com · nenhum link ativo\"}");
}
