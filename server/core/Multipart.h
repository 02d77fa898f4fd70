#pragma once
// A strict reader of multipart/form-data bodies (RFC 7578) held in memory.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace share {

struct FormPart {
  std::string name;
  std::optional<std::string> filename;
  std::string contentType;
  std::string_view data;  // a view into the body given to parseMultipart
};

// Why a body was refused, as a short Portuguese phrase for the error answer.
struct MultipartError {
  std::string reason;
};

struct MultipartResult {
  std::vector<FormPart> parts;
  std::optional<MultipartError> error;
  const FormPart* find(std::string_view name) const;
};

// Reads the boundary from the Content-Type value and splits the body into its parts.
MultipartResult parseMultipart(std::string_view contentType, std::string_view body);

}  // namespace share
