/*
 * Splits an in-memory multipart/form-data body into named parts, refusing anything irregular.
 * parseMultipart checks the media type and boundary, then walks from delimiter to delimiter, reads
 * each part's headers and leaves its data as a view into the caller's body. The body must
 * therefore outlive the result. Any failure returns one reason and no parts. A part count cap and
 * a header-size cap bound the work.
 */
#include "Multipart.h"

#include <algorithm>
#include <cctype>

namespace share {
namespace {

// Bounds that no honest form reaches; they stop a body of thousands of tiny parts.
constexpr std::size_t kMaxParts = 16;
// Measured from the line after a delimiter to the blank line that ends that part's headers.
constexpr std::size_t kMaxPartHeaderBytes = 4096;

// The cast to unsigned char keeps tolower defined for bytes above 127; only ASCII letters change.
std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Only spaces and tabs are trimmed, the blanks allowed around header values and parameters.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value of `key` among the ";"-separated parameters of a header value, unquoted.
std::optional<std::string> parameter(std::string_view value, std::string_view key) {
  const auto skipBlanks = [&](std::size_t i) {
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
    return i;
  };
  // Parameters begin after the first ';', so the leading media type or disposition is skipped; a
  // value with no ';' has none.
  std::size_t i = value.find(';');
  if (i == std::string_view::npos) return std::nullopt;
  ++i;
  while (i < value.size()) {
    i = skipBlanks(i);
    const std::size_t eq = value.find('=', i);
    if (eq == std::string_view::npos) return std::nullopt;
    // The parameter name is lowercased, so callers must pass key in lowercase.
    const std::string name = lower(trim(value.substr(i, eq - i)));
    i = skipBlanks(eq + 1);
    std::string parsed;
    if (i < value.size() && value[i] == '"') {
      for (++i; i < value.size() && value[i] != '"'; ++i) {
        // A backslash makes the next character literal, so "a\"b" reads as a"b.
        if (value[i] == '\\' && i + 1 < value.size()) ++i;
        parsed.push_back(value[i]);
      }
      if (i >= value.size()) return std::nullopt;  // unterminated quote
      ++i;
    }
    const std::size_t semi = value.find(';', i);
    const std::size_t end = semi == std::string_view::npos ? value.size() : semi;
    // Unquoted values run to the next ';' and are trimmed; a quoted value that came out empty also
    // lands here, so name="" reads as empty text.
    if (parsed.empty()) parsed = std::string(trim(value.substr(i, end - i)));
    // The first match wins; a repeated parameter later in the value is ignored.
    if (name == key) return parsed;
    // Past the last ';' this lands beyond the end, the loop stops and nothing is found.
    i = end + 1;
  }
  return std::nullopt;
}

// The result carries only the reason; its parts list stays empty.
MultipartResult fail(std::string reason) {
  MultipartResult r;
  r.error = MultipartError{std::move(reason)};
  return r;
}

}  // namespace

// A linear scan is enough with at most 16 parts, and duplicate names are refused on parse, so at
// most one part matches.
const FormPart* MultipartResult::find(std::string_view name) const {
  for (const FormPart& p : parts)
    if (p.name == name) return &p;
  return nullptr;
}

MultipartResult parseMultipart(std::string_view contentType, std::string_view body) {
  // substr with npos takes the whole value when there are no parameters; the media type is
  // compared case-insensitively.
  const std::string_view mediaType = trim(contentType.substr(0, contentType.find(';')));
  if (lower(mediaType) != "multipart/form-data")
    return fail("o corpo deve ser multipart/form-data");
  const std::optional<std::string> boundary = parameter(contentType, "boundary");
  // A boundary of 1 to 70 characters, the range RFC 2046 allows.
  if (!boundary || boundary->empty() || boundary->size() > 70)
    return fail("fronteira (boundary) ausente ou inválida");

  const std::string delimiter = "--" + *boundary;
  const std::string separator = "\r\n" + delimiter;

  // The first delimiter may follow a preamble; every later one follows a CRLF.
  std::size_t pos;
  if (body.starts_with(delimiter)) {
    pos = delimiter.size();
  } else {
    pos = body.find(separator);
    if (pos == std::string_view::npos) return fail("fronteira inicial não encontrada");
    pos += separator.size();
  }

  MultipartResult result;
  for (;;) {
    // Two dashes right after a delimiter close the body; any epilogue after them is ignored.
    if (body.substr(pos, 2) == "--") return result;  // closing delimiter
    // Transport padding after a delimiter is allowed before its CRLF.
    while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
    if (body.substr(pos, 2) != "\r\n") return fail("fronteira malformada");
    pos += 2;

    // The part's headers end at the first blank line.
    const std::size_t headerEnd = body.find("\r\n\r\n", pos);
    if (headerEnd == std::string_view::npos || headerEnd - pos > kMaxPartHeaderBytes)
      return fail("cabeçalhos de parte malformados");
    FormPart part;
    bool hasDisposition = false;
    std::string_view headers = body.substr(pos, headerEnd - pos);
    while (!headers.empty()) {
      // The last header line has no CRLF, because headerEnd stops before the blank line, so find
      // gives npos and min takes the rest.
      const std::size_t eol = std::min(headers.find("\r\n"), headers.size());
      const std::string_view line = headers.substr(0, eol);
      headers.remove_prefix(std::min(eol + 2, headers.size()));
      const std::size_t colon = line.find(':');
      if (colon == std::string_view::npos) return fail("cabeçalho de parte sem ':'");
      const std::string field = lower(trim(line.substr(0, colon)));
      const std::string_view value = trim(line.substr(colon + 1));
      // Headers other than these two are ignored; a second Content-Disposition overwrites the
      // first.
      if (field == "content-disposition") {
        if (lower(trim(value.substr(0, value.find(';')))) != "form-data")
          return fail("parte sem Content-Disposition form-data");
        std::optional<std::string> name = parameter(value, "name");
        if (!name) return fail("parte sem nome");
        part.name = std::move(*name);
        // filename stays empty when the parameter is absent, which is how a plain field differs
        // from a file.
        part.filename = parameter(value, "filename");
        hasDisposition = true;
      } else if (field == "content-type") {
        part.contentType = std::string(value);
      }
    }
    if (!hasDisposition) return fail("parte sem Content-Disposition");

    const std::size_t dataStart = headerEnd + 4;
    // The CRLF before the next delimiter belongs to that delimiter: for "...\r\n\r\nabc\r\n--B--"
    // the data is "abc".
    const std::size_t dataEnd = body.find(separator, dataStart);
    if (dataEnd == std::string_view::npos) return fail("fronteira final não encontrada");
    part.data = body.substr(dataStart, dataEnd - dataStart);
    // Checked before the push, so a repeated name fails however many parts remain.
    if (result.find(part.name)) return fail("campo repetido: " + part.name);
    result.parts.push_back(std::move(part));
    // Fails as soon as a 17th part is read.
    if (result.parts.size() > kMaxParts) return fail("partes demais");
    // Now just past the delimiter, so the loop next sees either "--" or CRLF.
    pos = dataEnd + separator.size();
  }
}

}  // namespace share
