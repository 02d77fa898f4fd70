#pragma once
// A link's remaining lifetime in the words the program itself uses.

#include "Records.h"

#include <cstdint>
#include <string>

namespace share {

// "sem expirar", "expirado", or "expira em N min|h|dias", counted as the program's library counts.
std::string remainingLifetimeText(const Upload& upload, std::int64_t now);

}  // namespace share
