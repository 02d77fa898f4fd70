/*
 * Unit tests of parseMultipart on bodies built by the shared upload helpers. A valid upload must
 * give back both fields, with the file's bytes, name and type unchanged. A quoted boundary, a
 * mixed-case media type, an extra parameter and a preamble must be accepted. Each malformed body
 * in a table must come back with its error set.
 */
#include "core/Multipart.h"
#include "support/Multipart.h"

#include <gtest/gtest.h>

using share::parseMultipart;

TEST(Multipart, ReadsTheClientsBodyByteForByte) {
  // The file data holds CRLF followed by dashes and ends in a NUL byte. A parser that cut data at
  // a delimiter-like line or at a zero byte would return it shorter.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "\r\n--not-a-boundary\r\n" + '\0';
  const std::string body = sharetest::uploadBody("604800", png);
  const auto result = parseMultipart(sharetest::uploadContentType(), body);
  ASSERT_FALSE(result.error) << result.error->reason;
  ASSERT_EQ(result.parts.size(), 2u);
  EXPECT_EQ(result.find("expires")->data, "604800");
  const share::FormPart* file = result.find("file");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->data, png);  // CRLF and dashes inside the data are kept
  EXPECT_EQ(file->filename, "screenshot.png");
  EXPECT_EQ(file->contentType, "image/png");
}

TEST(Multipart, AcceptsQuotedBoundaryAndPreamble) {
  const std::string body =
      "preamble\r\n--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--b--\r\n";
  const auto result = parseMultipart("Multipart/Form-Data; charset=utf-8; boundary=\"b\"", body);
  ASSERT_FALSE(result.error) << result.error->reason;
  EXPECT_EQ(result.find("a")->data, "1");
}

TEST(Multipart, RefusesMalformedBodies) {
  const std::string ok = sharetest::uploadBody("0", "x");
  const std::string type = sharetest::uploadContentType();
  struct Case {
    const char* what;
    std::string contentType;
    std::string body;
  };
  const Case cases[] = {
      {"not multipart", "application/json", ok},
      {"no boundary", "multipart/form-data", ok},
      {"other boundary", "multipart/form-data; boundary=zzz", ok},
      {"no closing delimiter", type, ok.substr(0, ok.size() - 30)},
      {"part without disposition", type,
       "--" + sharetest::kBoundary + "\r\nContent-Type: text/plain\r\n\r\nx\r\n--" +
           sharetest::kBoundary + "--\r\n"},
      {"headers never end", type, "--" + sharetest::kBoundary + "\r\nContent-Disposition: form-data"},
      {"repeated field", type,
       "--" + sharetest::kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" +
           sharetest::kBoundary + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n2\r\n--" +
           sharetest::kBoundary + "--\r\n"},
      {"empty body", type, ""},
  };
  // Only the presence of an error is checked, not its reason; c.what names the failing case.
  for (const Case& c : cases)
    EXPECT_TRUE(parseMultipart(c.contentType, c.body).error) << c.what;
}
