/*
 * Serves the account pages as server-rendered HTML. route picks a page by path and method, looks
 * up the session cookie through WebSessions, parses form bodies on POST and hands off to a page
 * builder; handle then strips HEAD bodies. Signed-out forms carry a token that is also kept in the
 * zz_form cookie, and signed-in forms carry the session's csrf token; form POSTs compare them in
 * sameToken before acting. Account work goes through WebAccounts, and the form actions answer with
 * a 303 redirect on success, so a reload does not repeat them.
 */
#include "WebRoutes.h"

#include "FormData.h"
#include "Html.h"
#include "core/Messages.h"

namespace share {
namespace {

constexpr std::string_view kSessionCookie = "zz_sessao";
constexpr std::string_view kFormCookie = "zz_form";

// Beast gives an empty view for a missing header, so a request without cookies yields empty tokens
// downstream.
std::string_view headerOf(const HttpRequest& request, http::field field) {
  const auto value = request[field];
  return std::string_view(value.data(), value.size());
}

// Every HTML answer is uncached and carries the page policy. Keep-alive follows the request, and
// prepare_payload sets Content-Length from the body.
HttpResponse htmlResponse(const HttpRequest& request, http::status status, std::string body) {
  HttpResponse res{status, request.version()};
  res.set(http::field::content_type, "text/html; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  res.set("Content-Security-Policy", web::kContentSecurityPolicy);
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  res.keep_alive(request.keep_alive());
  res.body() = std::move(body);
  res.prepare_payload();
  return res;
}

// A 303 makes the browser follow with a GET, so a form is not resent on reload. The empty body
// still gets Content-Length 0 from prepare_payload.
HttpResponse redirect(const HttpRequest& request, std::string_view to) {
  HttpResponse res{http::status::see_other, request.version()};
  res.set(http::field::location, std::string(to));
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(request.keep_alive());
  res.prepare_payload();
  return res;
}

// Both name and value are escaped because they sit inside quoted attributes.
std::string hidden(std::string_view name, std::string_view value) {
  return "<input type=\"hidden\" name=\"" + web::escape(name) + "\" value=\"" +
         web::escape(value) + "\">";
}

// A one-button POST form carrying the csrf token. extra is inserted unescaped, so callers pass
// ready HTML such as another hidden field.
std::string postButton(std::string_view action, std::string_view csrf, std::string_view label,
                       std::string_view cls, std::string_view extra = {}) {
  return "<form class=\"inline\" method=\"post\" action=\"" + web::escape(action) + "\">" +
         hidden("csrf", csrf) + std::string(extra) + "<button class=\"" + std::string(cls) +
         "\">" + web::escape(label) + "</button></form>";
}

// Rounds up: 1500 bytes gives (1500+1023)/1024 = 2 KB, and 0 gives 0 KB. From 1048576 bytes on it
// counts whole megabytes, so 1048577 bytes shows 2 MB.
std::string sizeText(std::int64_t bytes) {
  if (bytes < 1024 * 1024) return std::to_string((bytes + 1023) / 1024) + " KB";
  return std::to_string((bytes + 1024 * 1024 - 1) / (1024 * 1024)) + " MB";
}

// A missing field reads as empty, which sameToken then rejects.
std::string fieldOf(const std::map<std::string, std::string>& form, const std::string& name) {
  const auto it = form.find(name);
  return it == form.end() ? std::string() : it->second;
}

// Constant-time comparison of two tokens of public length.
bool sameToken(std::string_view a, std::string_view b) {
  // Empty tokens never match, so a missing cookie and a missing field cannot pass as equal. Every
  // byte is XORed into diff with no early exit, so the time depends only on the length.
  if (a.empty() || a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= (unsigned char)(a[i] ^ b[i]);
  return diff == 0;
}

}  // namespace

// WebAccounts and WebSessions are built from the service's storage and clock. secureCookies
// decides whether cookies carry Secure.
WebRoutes::WebRoutes(ShareService& service, bool openSignup, bool secureCookies)
    : service_(service),
      accounts_(service.metadata(), service.blobs(), service.clock()),
      sessions_(service.clock()),
      openSignup_(openSignup),
      secureCookies_(secureCookies) {}

std::string WebRoutes::cookie(std::string_view name, std::string_view value, bool expire) const {
  // HttpOnly keeps the tokens away from page scripts, and SameSite=Lax keeps them off cross-site
  // POSTs. Max-Age=0 tells the browser to delete the cookie.
  std::string c = std::string(name) + "=" + std::string(value) + "; Path=/; HttpOnly; SameSite=Lax";
  if (secureCookies_) c += "; Secure";
  if (expire) c += "; Max-Age=0";
  return c;
}

std::optional<WebRoutes::Signed> WebRoutes::signedIn(const HttpRequest& request) {
  // The token is kept next to the session because logout, the dashboard and key changes address
  // the session by it.
  std::string token = web::cookieValue(headerOf(request, http::field::cookie), kSessionCookie);
  std::optional<WebSession> session = sessions_.find(token);
  if (!session) return std::nullopt;
  return Signed{std::move(token), std::move(*session)};
}

std::optional<HttpResponse> WebRoutes::handle(const HttpRequest& request, const std::string& peer) {
  std::optional<HttpResponse> res = route(request, peer);
  // A HEAD answer announces the page's length without sending it.
  if (res && request.method() == http::verb::head) {
    // A 2000-byte page is answered with Content-Length 2000 and no body.
    const std::size_t size = res->body().size();
    res->body().clear();
    res->content_length(size);
  }
  return res;
}

std::optional<HttpResponse> WebRoutes::route(const HttpRequest& request, const std::string& peer) {
  const std::string_view target(request.target().data(), request.target().size());
  // The query string is cut off, so /entrar?x=1 is routed as /entrar.
  const std::string_view path = target.substr(0, target.find('?'));
  const bool get = request.method() == http::verb::get || request.method() == http::verb::head;
  const bool post = request.method() == http::verb::post;
  const bool isPage = path == "/" || path == "/estilo.css" || path == "/cadastro" ||
                      path == "/entrar" || path == "/sair" || path.starts_with("/painel");
  // Any path not listed returns nothing, leaving the request to the other routes. Every /painel
  // path counts as a page, and unknown ones fall to the 404 below.
  if (!isPage) return std::nullopt;
  // HEAD counts as GET. PUT or DELETE on a page gets 405 with an Allow header.
  if (!get && !post) {
    HttpResponse res = htmlResponse(request, http::status::method_not_allowed,
                                    web::page(messages::methodNotAllowed, ""));
    res.set(http::field::allow, "GET, POST");
    return res;
  }
  // The stylesheet is answered before the session lookup and for either method. It is the one page
  // a browser may cache, for an hour.
  if (path == "/estilo.css") {
    HttpResponse res = htmlResponse(request, http::status::ok, web::kStyleSheet);
    res.set(http::field::content_type, "text/css; charset=utf-8");
    res.set(http::field::cache_control, "public, max-age=3600");
    return res;
  }

  const std::optional<Signed> who = signedIn(request);
  // Only POST bodies are parsed; GET pages get an empty form.
  const Form form = post ? web::parseForm(request.body()) : Form{};
  // The two signed-out pages come first and send a signed-in visitor to the dashboard. Every later
  // path needs a session and otherwise redirects to /entrar.
  if (path == "/") return redirect(request, who ? "/painel" : "/entrar");
  if (path == "/cadastro") {
    if (who) return redirect(request, "/painel");
    return get ? signUpPage(request) : signUp(request, form);
  }
  if (path == "/entrar") {
    if (who) return redirect(request, "/painel");
    return get ? signInPage(request) : signIn(request, form, peer);
  }
  if (!who) return redirect(request, "/entrar");
  // Every signed-in POST, /sair included, goes through the csrf check in signedInPost. A GET to
  // /sair reaches the 404 below.
  if (post) return signedInPost(request, path, *who, form);
  if (path == "/painel") return dashboard(request, *who);
  if (path == "/painel/excluir-conta") return deletePage(request, *who);
  return htmlResponse(request, http::status::not_found, web::page(messages::notFound, ""));
}

HttpResponse WebRoutes::anonymousForm(const HttpRequest& request, http::status status,
                                      std::string_view title, std::string_view action,
                                      std::string_view button, std::string_view error,
                                      std::string_view email, std::string_view extra) {
  std::string token = web::cookieValue(headerOf(request, http::field::cookie), kFormCookie);
  // A cookie of any length other than 43 is treated as absent and replaced by a new token, which
  // goes both into the form and into a cookie. A kept cookie is reused, so several open tabs share
  // one token.
  const bool fresh = token.size() != 43;
  if (fresh) token = secrets::newDeleteToken();
  std::string body;
  if (!error.empty())
    body += "<p class=\"error\" role=\"alert\" id=\"erro\">" + web::escape(error) + "</p>";
  body += "<form method=\"post\" action=\"" + std::string(action) + "\">" + hidden("csrf", token) +
          "<label for=\"email\">E-mail</label>"
          "<input id=\"email\" name=\"email\" type=\"email\" autocomplete=\"email\" value=\"" +
          web::escape(email) +
          "\"><label for=\"senha\">Senha</label>"
          "<input id=\"senha\" name=\"senha\" type=\"password\" autocomplete=\"" +
          (action == "/cadastro" ? "new-password" : "current-password") +
          "\"><p><button>" + web::escape(button) + "</button></p></form>" + std::string(extra);
  HttpResponse res = htmlResponse(request, status, web::page(title, body));
  if (fresh) res.set(http::field::set_cookie, cookie(kFormCookie, token));
  return res;
}

HttpResponse WebRoutes::signUpPage(const HttpRequest& request) {
  // With sign-up closed the page still answers 200, showing the notice instead of the form.
  if (!openSignup_)
    return htmlResponse(request, http::status::ok,
                        web::page("Criar conta", "<p class=\"notice\">" +
                                                     web::escape(messages::signupClosed) + "</p>"));
  return anonymousForm(request, http::status::ok, "Criar conta", "/cadastro", "Criar conta", "",
                       "", "<p>Já tem conta? <a href=\"/entrar\">Entrar</a></p>");
}

HttpResponse WebRoutes::signInPage(const HttpRequest& request) {
  return anonymousForm(request, http::status::ok, "Entrar", "/entrar", "Entrar", "", "",
                       openSignup_ ? "<p>Ainda não tem conta? <a href=\"/cadastro\">Criar conta</a></p>"
                                   : "");
}

HttpResponse WebRoutes::signUp(const HttpRequest& request, const Form& form) {
  // The closed check comes before csrf, so a closed server refuses every sign-up POST with 403.
  if (!openSignup_)
    return htmlResponse(request, http::status::forbidden,
                        web::page("Criar conta", "<p class=\"notice\">" +
                                                     web::escape(messages::signupClosed) + "</p>"));
  const std::string expected =
      web::cookieValue(headerOf(request, http::field::cookie), kFormCookie);
  // The form's csrf field must equal the zz_form cookie. A mismatch re-renders the form, which
  // sets a fresh cookie when the old one was absent or malformed.
  if (!sameToken(fieldOf(form, "csrf"), expected))
    return anonymousForm(request, http::status::forbidden, "Criar conta", "/cadastro",
                         "Criar conta", messages::badCsrf, "", "");
  const std::string email = fieldOf(form, "email");
  Outcome<NewAccount> made = accounts_.signUp(email, fieldOf(form, "senha"));
  // A conflict answers 409 and any other failure 400. The email is echoed back only when it is at
  // most 254 characters.
  if (const Failure* f = failureOf(made))
    return anonymousForm(request,
                         f->kind == FailureKind::Conflict ? http::status::conflict
                                                          : http::status::bad_request,
                         "Criar conta", "/cadastro", "Criar conta", f->message,
                         email.size() <= 254 ? email : "", "");
  NewAccount& account = std::get<NewAccount>(made);
  // The new API key is stored with the session so the dashboard can show it after the redirect.
  return startSession(request, account.account.id, std::move(account.apiKey));
}

HttpResponse WebRoutes::signIn(const HttpRequest& request, const Form& form,
                               const std::string& peer) {
  const std::string expected =
      web::cookieValue(headerOf(request, http::field::cookie), kFormCookie);
  if (!sameToken(fieldOf(form, "csrf"), expected))
    return anonymousForm(request, http::status::forbidden, "Entrar", "/entrar", "Entrar",
                         messages::badCsrf, "", "");
  const std::string email = fieldOf(form, "email");
  const Outcome<Account> account = accounts_.signIn(email, fieldOf(form, "senha"), peer);
  if (const Failure* f = failureOf(account)) {
    // Rate limiting maps to 429 with Retry-After 900, that is fifteen minutes; bad input maps to
    // 400; every other failure maps to 401.
    HttpResponse res = anonymousForm(
        request,
        f->kind == FailureKind::RateLimited ? http::status::too_many_requests
        : f->kind == FailureKind::BadRequest ? http::status::bad_request
                                             : http::status::unauthorized,
        "Entrar", "/entrar", "Entrar", f->message, email.size() <= 254 ? email : "", "");
    if (f->kind == FailureKind::RateLimited) res.set(http::field::retry_after, "900");
    return res;
  }
  // Signing in opens a session with no fresh key, so the dashboard shows no key section.
  return startSession(request, std::get<Account>(account).id, "");
}

HttpResponse WebRoutes::startSession(const HttpRequest& request, std::int64_t accountId,
                                     std::string freshKey) {
  // The session token becomes the zz_sessao cookie; the zz_form cookie is left as it is.
  const std::string token = sessions_.open(accountId);
  if (!freshKey.empty()) sessions_.setFreshKey(token, std::move(freshKey));
  HttpResponse res = redirect(request, "/painel");
  res.insert(http::field::set_cookie, cookie(kSessionCookie, token));
  return res;
}

HttpResponse WebRoutes::dashboard(const HttpRequest& request, const Signed& who) {
  const std::optional<Account> account = accounts_.account(who.session.accountId);
  // A session whose account no longer exists is closed, and the browser is sent to sign in.
  if (!account) {
    sessions_.close(who.token);
    return redirect(request, "/entrar");
  }
  const std::string& csrf = who.session.csrfToken;
  const AccountUsage usage = accounts_.usage(account->id);
  // When takeFreshKey returns a key, the dashboard shows it together with a link that carries it
  // and the public URL, both percent-encoded.
  const std::string freshKey = sessions_.takeFreshKey(who.token);
  const std::string& base = service_.publicUrl();

  std::string body = "<p>Conta: <strong id=\"conta\">" + web::escape(account->email) +
                     "</strong> " +
                     postButton("/sair", csrf, "Sair", "secondary") + "</p>";
  body += "<p id=\"uso\">Uso: " + sizeText(usage.storedBytes) + " de " +
          sizeText(service_.limits().accountQuotaBytes) + " · " +
          std::to_string(usage.activeLinks) +
          (usage.activeLinks == 1 ? " link ativo" : " links ativos") + "</p>";
  if (!freshKey.empty()) {
    const std::string authLink = "zivozodu://auth?key=" + web::percentEncode(freshKey) +
                                 "&server=" + web::percentEncode(base);
    body += "<section class=\"notice\" id=\"chave-nova\"><h2>Sua chave de API</h2>"
            "<p>Ela aparece só desta vez: guarde-a ou configure o programa agora.</p>"
            "<p class=\"key\" id=\"chave\">" + web::escape(freshKey) +
            "</p><p><a class=\"button\" id=\"abrir\" href=\"" + web::escape(authLink) +
            "\">Abrir no Zivozodu</a></p></section>";
  }

  body += "<h2>Links</h2>";
  const std::vector<LinkRow> links = accounts_.links(account->id);
  if (links.empty()) body += "<p>Nenhum link ainda.</p>";
  else body += "<ul class=\"links\">";
  for (const LinkRow& link : links) {
    const std::string url = base + "/s/" + link.id;
    body += "<li data-id=\"" + web::escape(link.id) + "\">";
    // Only live links get a thumbnail, loaded from the link's own /s/ path.
    if (link.live)
      body += "<img src=\"/s/" + web::escape(link.id) + "\" alt=\"Miniatura\" loading=\"lazy\">";
    body += "<span class=\"url\"><a href=\"" + web::escape(url) + "\">" + web::escape(url) +
            "</a><br><small>" + web::escape(link.lifetimeText) + " · " + sizeText(link.size) +
            "</small></span>" +
            postButton("/painel/revogar", csrf, "Revogar", "danger", hidden("id", link.id)) +
            "</li>";
  }
  if (!links.empty()) body += "</ul>";

  body += "<h2>Chave de API</h2><p>Uma chave nova substitui a atual na hora.</p>" +
          postButton("/painel/nova-chave", csrf, "Gerar nova chave de API", "") +
          "<h2>Conta</h2><p><a href=\"/painel/excluir-conta\">Excluir conta</a></p>";
  return htmlResponse(request, http::status::ok, web::page("Painel", body));
}

HttpResponse WebRoutes::deletePage(const HttpRequest& request, const Signed& who) {
  const std::string body =
      "<p>Excluir a conta apaga todos os seus links e imagens. Isso não pode ser desfeito.</p>" +
      postButton("/painel/excluir-conta", who.session.csrfToken, "Excluir conta definitivamente",
                 "danger") +
      " <a href=\"/painel\">Cancelar</a>";
  return htmlResponse(request, http::status::ok, web::page("Excluir conta", body));
}

HttpResponse WebRoutes::signedInPost(const HttpRequest& request, std::string_view path,
                                     const Signed& who, const Form& form) {
  // The check runs before any action, so a POST without the session's token changes nothing.
  if (!sameToken(fieldOf(form, "csrf"), who.session.csrfToken))
    return htmlResponse(request, http::status::forbidden,
                        web::page("Painel", "<p class=\"error\" role=\"alert\" id=\"erro\">" +
                                                web::escape(messages::badCsrf) +
                                                "</p><p><a href=\"/painel\">Voltar</a></p>"));
  const std::int64_t accountId = who.session.accountId;
  if (path == "/sair") {
    sessions_.close(who.token);
    HttpResponse res = redirect(request, "/entrar");
    // The session is closed on the server and the cookie is expired in the browser.
    res.set(http::field::set_cookie, cookie(kSessionCookie, "", true));
    return res;
  }
  if (path == "/painel/revogar") {
    // The id comes from the form as sent and is passed along with the signed-in account's id.
    accounts_.revoke(accountId, fieldOf(form, "id"));
    return redirect(request, "/painel");
  }
  if (path == "/painel/nova-chave") {
    // The new key is parked in the session and shown by the dashboard after the redirect.
    sessions_.setFreshKey(who.token, accounts_.newKey(accountId));
    return redirect(request, "/painel");
  }
  if (path == "/painel/excluir-conta") {
    accounts_.deleteAccount(accountId);
    // Every session of the account is closed, not only this one, and this browser's cookie is
    // expired.
    sessions_.closeAllOf(accountId);
    HttpResponse res = redirect(request, "/cadastro");
    res.set(http::field::set_cookie, cookie(kSessionCookie, "", true));
    return res;
  }
  return htmlResponse(request, http::status::not_found, web::page(messages::notFound, ""));
}

}  // namespace share
