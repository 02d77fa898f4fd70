#pragma once
// Turns one parsed HTTP request into the service call it names and its answer.

#include "core/ShareService.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace share {

namespace http = boost::beast::http;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

class ApiRoutes {
 public:
  explicit ApiRoutes(ShareService& service) : service_(service) {}

  HttpResponse handle(const HttpRequest& request) const;

  // A JSON error answer {"error": message}; also used for requests that never parsed.
  static HttpResponse error(http::status status, std::string_view message, unsigned version,
                            bool keepAlive);

 private:
  HttpResponse upload(const HttpRequest& request) const;
  HttpResponse ping(const HttpRequest& request) const;
  HttpResponse revoke(const HttpRequest& request) const;
  HttpResponse serveImage(const HttpRequest& request, std::string_view id) const;
  HttpResponse refuse(const HttpRequest& request, const Failure& failure) const;

  ShareService& service_;
};

}  // namespace share
