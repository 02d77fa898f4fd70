#pragma once

#include <QString>

#include <variant>

// A failure of an AI or share request, described by a Portuguese text shown to the user as
// it is. Transport failures carry the network layer's own description.
struct AIError {
    QString message;

    friend bool operator==(const AIError &, const AIError &) = default;
};

// The answer of a request: its text, or the error that stopped it.
template<typename Value>
using Outcome = std::variant<Value, AIError>;
