#pragma once
// Reading what browsers send: url-encoded form bodies and the Cookie header.

#include <map>
#include <string>
#include <string_view>

namespace share::web {

// Decodes %XX and '+'; malformed escapes are kept as they came.
std::string percentDecode(std::string_view text);
// Encodes everything but unreserved characters, for query values.
std::string percentEncode(std::string_view text);
// application/x-www-form-urlencoded: the first value of each name counts.
std::map<std::string, std::string> parseForm(std::string_view body);
// The value of one cookie in a Cookie header, or "".
std::string cookieValue(std::string_view header, std::string_view name);

}  // namespace share::web
