#pragma once
// Turns one parsed HTTP request into the service call it names and its answer.

#include "WebRoutes.h"
#include "core/ShareService.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace share {


class ApiRoutes {
 public:
  // pages, when given, answers the paths of the account pages.
  explicit ApiRoutes(ShareService& service, WebRoutes* pages = nullptr)
      : service_(service), pages_(pages) {}

  // peer is the client's address, for throttling sign-ins.
  HttpResponse handle(const HttpRequest& request, const std::string& peer = {}) const;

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
  WebRoutes* pages_;
};

}  // namespace share
