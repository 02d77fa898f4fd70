#pragma once
// The account pages: sign-up, sign-in and out, the dashboard and its forms. Server-rendered
// HTML, no script; signed-in forms echo the session's CSRF token, the signed-out ones a
// token kept in a cookie of their own.

#include "core/ShareService.h"
#include "core/WebAccounts.h"
#include "core/WebSessions.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <map>
#include <optional>

namespace share {

namespace http = boost::beast::http;
using HttpRequest = http::request<http::string_body>;
using HttpResponse = http::response<http::string_body>;

class WebRoutes {
 public:
  WebRoutes(ShareService& service, bool openSignup, bool secureCookies);

  // The answer when the path is one of the pages; nothing otherwise.
  std::optional<HttpResponse> handle(const HttpRequest& request, const std::string& peer);

 private:
  using Form = std::map<std::string, std::string>;
  struct Signed {
    std::string token;
    WebSession session;
  };

  std::optional<HttpResponse> route(const HttpRequest& request, const std::string& peer);
  HttpResponse signUpPage(const HttpRequest& request);
  HttpResponse signUp(const HttpRequest& request, const Form& form);
  HttpResponse signInPage(const HttpRequest& request);
  HttpResponse signIn(const HttpRequest& request, const Form& form, const std::string& peer);
  HttpResponse dashboard(const HttpRequest& request, const Signed& who);
  HttpResponse deletePage(const HttpRequest& request, const Signed& who);
  HttpResponse signedInPost(const HttpRequest& request, std::string_view path, const Signed& who,
                            const Form& form);

  std::optional<Signed> signedIn(const HttpRequest& request);
  HttpResponse startSession(const HttpRequest& request, std::int64_t accountId,
                            std::string freshKey);
  // A signed-out form with its token; setCookie when the browser has none yet.
  HttpResponse anonymousForm(const HttpRequest& request, http::status status,
                             std::string_view title, std::string_view action,
                             std::string_view button, std::string_view error,
                             std::string_view email, std::string_view extra);
  std::string cookie(std::string_view name, std::string_view value, bool expire = false) const;

  ShareService& service_;
  WebAccounts accounts_;
  WebSessions sessions_;
  const bool openSignup_;
  const bool secureCookies_;
};

}  // namespace share
