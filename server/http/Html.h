#pragma once
// The pages' shared HTML: escaping and the frame every page sits in.

#include <string>
#include <string_view>

namespace share::web {

std::string escape(std::string_view text);
// A whole document: title, optional signed-in header (with its sign-out form), and body.
std::string page(std::string_view title, std::string_view body);

// Every page's policy: nothing inline, nothing from elsewhere.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
    "frame-ancestors 'none'; base-uri 'none'";

extern const char* const kStyleSheet;

}  // namespace share::web
