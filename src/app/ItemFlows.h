#pragma once

#include "library/Item.h"

#include <QCoroTask>

#include <functional>

// The flows that take a library item further, as the capture flow and the library window
// reach them: each starts at once and runs on after the caller returns.
struct ItemFlows {
    using Flow = std::function<QCoro::Task<>(Item)>;
    Flow ocr;
    Flow describe;
    Flow share;
    Flow revoke;
};
