#pragma once

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

// Statistics of a list of durations in microseconds.
struct Figures {
    double median, p90, max;
};

inline Figures figures(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    auto at = [&](double q) { return samples[size_t(q * double(samples.size() - 1))]; };
    return {at(0.5), at(0.9), samples.back()};
}

inline double microsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// Benchmarks never touch the real home.
inline void pinHome(const QTemporaryDir &root)
{
    const QByteArray path = root.path().toLocal8Bit();
    setenv("HOME", path.constData(), 1);
    setenv("XDG_DATA_HOME", (path + "/share").constData(), 1);
    setenv("XDG_STATE_HOME", (path + "/state").constData(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/config").constData(), 1);
}

// One figure for the table scripts/bench prints at its end (bench/summary.py): a line
// "key<TAB>value" added to the file named by ZIVOZODU_BENCH_ROWS, when it is set.
inline void benchRow(const char *key, double value)
{
    const char *path = std::getenv("ZIVOZODU_BENCH_ROWS");
    if (!path || !*path)
        return;
    if (FILE *rows = std::fopen(path, "a")) {
        std::fprintf(rows, "%s\t%.1f\n", key, value);
        std::fclose(rows);
    }
}
