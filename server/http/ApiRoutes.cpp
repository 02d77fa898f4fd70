/*
 * Routes each request by its path without the query: three POST-only API calls, the public image
 * path /s/<id> for GET and HEAD, then the account pages if there are any, and otherwise 404. Each
 * API call hands plain values to ShareService and turns its Outcome into JSON; a Failure becomes
 * an error body whose status comes from statusOf. Every JSON answer is marked no-store, while
 * images carry an ETag and a public max-age instead.
 */
#include "ApiRoutes.h"

#include "core/Messages.h"

#include <nlohmann/json.hpp>

namespace share {
namespace {

using nlohmann::json;

http::status statusOf(FailureKind kind) {
  switch (kind) {
    case FailureKind::BadRequest: return http::status::bad_request;
    case FailureKind::Unauthorized: return http::status::unauthorized;
    case FailureKind::Forbidden: return http::status::forbidden;
    case FailureKind::NotFound: return http::status::not_found;
    case FailureKind::Gone: return http::status::gone;
    case FailureKind::TooLarge: return http::status::payload_too_large;
    case FailureKind::NotPng: return http::status::unsupported_media_type;
    case FailureKind::RateLimited: return http::status::too_many_requests;
    case FailureKind::QuotaExceeded: return http::status::insufficient_storage;
    case FailureKind::Conflict: return http::status::conflict;
  }
  // Reached only for a kind value outside the cases listed, which is then answered with 500.
  return http::status::internal_server_error;
}

// Dumps compactly (indent -1), leaves non-ASCII as UTF-8 instead of escaping it, and replaces
// invalid bytes instead of throwing.
std::string dumpJson(const json& value) {
  // Stored e-mails are not re-validated as UTF-8; never fail an answer over one.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

HttpResponse jsonResponse(http::status status, const json& body, const HttpRequest& request) {
  HttpResponse res{status, request.version()};
  res.set(http::field::content_type, "application/json; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(request.keep_alive());
  res.body() = dumpJson(body);
  res.prepare_payload();
  return res;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A missing header gives an empty key, which is passed on to the service like any other; spaces
// and tabs around the value are trimmed.
std::string_view apiKey(const HttpRequest& request) {
  const auto it = request.find("X-Veru-Key");
  if (it == request.end()) return {};
  return trimmed(std::string_view(it->value().data(), it->value().size()));
}

// ETags are compared as opaque strings; "*" or a list containing ours means unchanged.
bool matchesEtag(std::string_view ifNoneMatch, std::string_view etag) {
  if (trimmed(ifNoneMatch) == "*") return true;
  // Searches the header text for our quoted tag: with etag "abc" in quotes and a header listing
  // "x" and "abc", it matches and the answer is 304.
  return ifNoneMatch.find(etag) != std::string_view::npos;
}

}  // namespace

HttpResponse ApiRoutes::error(http::status status, std::string_view message, unsigned version,
                              bool keepAlive) {
  HttpResponse res{status, version};
  res.set(http::field::content_type, "application/json; charset=utf-8");
  res.set(http::field::cache_control, "no-store");
  res.keep_alive(keepAlive);
  res.body() = dumpJson(json{{"error", message}});
  res.prepare_payload();
  return res;
}

HttpResponse ApiRoutes::refuse(const HttpRequest& request, const Failure& failure) const {
  HttpResponse res = error(statusOf(failure.kind), failure.message, request.version(),
                           request.keep_alive());
  // A rate-limited refusal tells the client to wait 60 seconds before retrying.
  if (failure.kind == FailureKind::RateLimited) res.set(http::field::retry_after, "60");
  return res;
}

HttpResponse ApiRoutes::handle(const HttpRequest& request, const std::string& peer) const {
  const std::string_view target(request.target().data(), request.target().size());
  // The query is ignored for routing, so "/s/abc?x=1" routes as "/s/abc".
  const std::string_view path = target.substr(0, target.find('?'));
  const http::verb method = request.method();

  // Calls the given handler for POST and otherwise answers 405 with an Allow header naming POST.
  const auto postOnly = [&](auto member) {
    if (method != http::verb::post) {
      HttpResponse res = error(http::status::method_not_allowed, messages::methodNotAllowed,
                               request.version(), request.keep_alive());
      res.set(http::field::allow, "POST");
      return res;
    }
    return (this->*member)(request);
  };
  // API paths are matched before the pages, so the pages can never answer them.
  if (path == "/api/upload") return postOnly(&ApiRoutes::upload);
  if (path == "/api/ping") return postOnly(&ApiRoutes::ping);
  if (path == "/api/delete") return postOnly(&ApiRoutes::revoke);
  if (path.starts_with("/s/")) {
    if (method != http::verb::get && method != http::verb::head) {
      HttpResponse res = error(http::status::method_not_allowed, messages::methodNotAllowed,
                               request.version(), request.keep_alive());
      res.set(http::field::allow, "GET, HEAD");
      return res;
    }
    // The id is everything after "/s/", so "/s/abc" serves "abc"; an empty rest or one with more
    // slashes is passed on as it is.
    return serveImage(request, path.substr(3));
  }
  // An empty answer from the pages falls through to the JSON 404.
  if (pages_)
    if (std::optional<HttpResponse> page = pages_->handle(request, peer)) return std::move(*page);
  return error(http::status::not_found, messages::notFound, request.version(),
               request.keep_alive());
}

HttpResponse ApiRoutes::upload(const HttpRequest& request) const {
  const auto type = request[http::field::content_type];
  const Outcome<UploadAnswer> outcome = service_.upload(
      apiKey(request), std::string_view(type.data(), type.size()), request.body());
  if (const Failure* f = failureOf(outcome)) return refuse(request, *f);
  const UploadAnswer& answer = std::get<UploadAnswer>(outcome);
  // expires_at is always present in the answer, and it stays null for links that never expire.
  json body{{"id", answer.id},
            {"url", answer.url},
            {"expires_at", nullptr},
            {"delete_token", answer.deleteToken}};
  if (answer.expiresAt) body["expires_at"] = *answer.expiresAt;
  return jsonResponse(http::status::ok, body, request);
}

HttpResponse ApiRoutes::ping(const HttpRequest& request) const {
  const Outcome<std::string> outcome = service_.ping(apiKey(request));
  if (const Failure* f = failureOf(outcome)) return refuse(request, *f);
  return jsonResponse(http::status::ok, json{{"message", std::get<std::string>(outcome)}},
                      request);
}

HttpResponse ApiRoutes::revoke(const HttpRequest& request) const {
  // Parsing without exceptions yields a discarded value on bad JSON, which is not an object, so it
  // gets the same 400 as a missing or non-string field.
  const json body = json::parse(request.body(), nullptr, /*allow_exceptions=*/false);
  if (!body.is_object() || !body.contains("id") || !body.contains("token") ||
      !body["id"].is_string() || !body["token"].is_string())
    return error(http::status::bad_request, messages::badDeleteBody, request.version(),
                 request.keep_alive());
  const Outcome<Done> outcome =
      service_.revoke(body["id"].get<std::string>(), body["token"].get<std::string>());
  if (const Failure* f = failureOf(outcome)) return refuse(request, *f);
  return jsonResponse(http::status::ok, json{{"deleted", true}}, request);
}

HttpResponse ApiRoutes::serveImage(const HttpRequest& request, std::string_view id) const {
  Outcome<PublicImage> outcome = service_.open(id);
  if (const Failure* f = failureOf(outcome)) return refuse(request, *f);
  PublicImage& image = std::get<PublicImage>(outcome);

  const auto ifNoneMatch = request[http::field::if_none_match];
  const bool unchanged =
      matchesEtag(std::string_view(ifNoneMatch.data(), ifNoneMatch.size()), image.etag);
  // A matching If-None-Match gives 304 with the ETag and the cache header but no content type or
  // body.
  HttpResponse res{unchanged ? http::status::not_modified : http::status::ok, request.version()};
  res.keep_alive(request.keep_alive());
  res.set(http::field::etag, image.etag);
  res.set(http::field::cache_control, "public, max-age=" + std::to_string(image.maxAgeSeconds));
  if (unchanged) return res;
  res.set(http::field::content_type, "image/png");
  // nosniff and a CSP of default-src 'none' keep browsers from treating the bytes as anything but
  // a PNG or running anything from them.
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Content-Security-Policy", "default-src 'none'");
  const std::size_t size = image.bytes.size();
  if (request.method() != http::verb::head) res.body() = std::move(image.bytes);
  // Content-Length is set by hand from the image size, so a HEAD answer reports the full length
  // while its body stays empty.
  res.content_length(size);
  return res;
}

}  // namespace share
