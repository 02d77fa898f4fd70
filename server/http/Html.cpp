/*
 * Builds the HTML shared by every page. escape turns the five characters that matter in text and
 * quoted attributes into entities. page wraps a body in a pt-BR document whose escaped title
 * appears in both <title> and <h1>, and which links to /estilo.css. kStyleSheet holds the CSS
 * served at that path.
 */
#include "Html.h"

namespace share::web {

// Each of & < > " ' becomes an entity and every other byte is copied unchanged, so "a<b" gives
// "a&lt;b". The reserve covers the case of no replacements.
std::string escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string page(std::string_view title, std::string_view body) {
  std::string html =
      "<!doctype html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
      "<link rel=\"stylesheet\" href=\"/estilo.css\"><title>";
  html += escape(title);
  html += " · Zivozodu</title></head><body><main>\n<h1>";
  html += escape(title);
  html += "</h1>\n";
  // The body is inserted as is, so callers must escape any text they put into it.
  html += body;
  html += "\n</main></body></html>\n";
  return html;
}

// WebRoutes serves this at /estilo.css. The page policy allows styles only from this server, so
// every page's styling has to live here.
const char* const kStyleSheet = R"css(
*{box-sizing:border-box}
body{margin:0;font:16px/1.5 system-ui,sans-serif;color:#1b1b1f;background:#f6f6f8}
main{max-width:46rem;margin:0 auto;padding:1rem}
h1{font-size:1.5rem}
label{display:block;margin:.75rem 0 .25rem;font-weight:600}
input[type=email],input[type=password]{width:100%;padding:.6rem;font:inherit;border:1px solid #888;border-radius:.4rem}
button{font:inherit;padding:.55rem 1rem;border-radius:.4rem;border:1px solid #335;background:#2d4fd6;color:#fff;cursor:pointer}
button.secondary{background:#fff;color:#1b1b1f}
button.danger{background:#b3261e;border-color:#b3261e}
.error{color:#b3261e;font-weight:600}
.notice{background:#fff7d6;border:1px solid #d9b400;padding:.75rem;border-radius:.4rem}
.key{font-family:monospace;word-break:break-all;background:#fff;padding:.5rem;border:1px solid #ccc}
a.button{display:inline-block;padding:.55rem 1rem;border-radius:.4rem;background:#2d4fd6;color:#fff;text-decoration:none}
ul.links{list-style:none;padding:0}
ul.links li{display:flex;gap:.75rem;align-items:center;flex-wrap:wrap;background:#fff;border:1px solid #ddd;border-radius:.4rem;padding:.5rem;margin:.5rem 0}
ul.links img{width:96px;height:64px;object-fit:cover;border:1px solid #ccc}
ul.links .url{word-break:break-all;flex:1 1 12rem}
form.inline{display:inline}
)css";

}  // namespace share::web
