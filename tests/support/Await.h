#pragma once

#include <QCoroTask>

// Runs a coroutine to its end in a nested event loop of the test.
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}
