#pragma once
// A refusal the server decides, with the Portuguese message the client shows to its user.

#include <string>
#include <variant>

namespace share {

enum class FailureKind {
  BadRequest,
  Unauthorized,
  Forbidden,
  NotFound,
  Gone,
  TooLarge,
  NotPng,
  RateLimited,
  QuotaExceeded,
  Conflict,
};

struct Failure {
  FailureKind kind;
  std::string message;
};

// Either the operation's value or why it was refused.
template <class T>
using Outcome = std::variant<T, Failure>;

template <class T>
const Failure* failureOf(const Outcome<T>& o) {
  return std::get_if<Failure>(&o);
}

struct Done {};

}  // namespace share
