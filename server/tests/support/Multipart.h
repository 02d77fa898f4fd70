/*
 * Builds an upload body with an "expires" field and then a "file" part sent as screenshot.png of
 * type image/png. Each part opens with the boundary, and a final boundary ending in "--" closes
 * the body.
 */
#pragma once
// The upload body exactly as the desktop client writes it.

#include <string>

namespace sharetest {

inline const std::string kBoundary = "Zivozodu-0F8FAD5B-D9CB-469F-A165-70867728950E";

inline std::string uploadContentType() { return "multipart/form-data; boundary=" + kBoundary; }

inline std::string uploadBody(const std::string& expires, const std::string& png) {
  return "--" + kBoundary + "\r\nContent-Disposition: form-data; name=\"expires\"\r\n\r\n" +
         expires + "\r\n--" + kBoundary +
         "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"screenshot.png\"\r\n"
         "Content-Type: image/png\r\n\r\n" +
         png + "\r\n--" + kBoundary + "--\r\n";
}

}  // namespace sharetest
