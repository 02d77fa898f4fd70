// The share server under load on loopback: uploads of 500 KB PNGs from 8 concurrent
// clients (throughput, p50/p99 latency), pings per second, and the server's peak memory.
// Run on demand (scripts/bench); prints figures, asserts nothing.

#include "support/HttpClient.h"
#include "support/Multipart.h"
#include "support/ServerProcess.h"
#include "support/TestPng.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace sharetest;
using Clock = std::chrono::steady_clock;

namespace {

// Number of client threads. Each thread opens its own HttpClient on the server port.
constexpr int kClients = 8;

// Results of one hammer call: the wall time from the first thread start to the last join, every
// request latency (sorted by hammer), and the count of non-200 responses.
struct Run {
  double seconds = 0;
  std::vector<double> latenciesMs;
  int failures = 0;
};

// Each client keeps one connection and sends `perClient` requests made by `send`.
template <class Send>
Run hammer(std::uint16_t port, int perClient, Send send) {
  Run run;
  std::mutex mutex;
  std::vector<std::thread> clients;
  const auto start = Clock::now();
  // Every thread calls the same send object through the reference capture, so send must be safe to
  // call from eight threads at once.
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&] {
      HttpClient client(port);
      std::vector<double> mine;
      int failed = 0;
      for (int i = 0; i < perClient; ++i) {
        const auto t0 = Clock::now();
        const int status = send(client);
        // The latency is recorded for every request, including those that did not return 200.
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (status != 200) ++failed;
      }
      // Each thread collects its latencies locally and merges them under the mutex once, at its
      // end, so requests never wait on the lock.
      std::lock_guard lock(mutex);
      run.latenciesMs.insert(run.latenciesMs.end(), mine.begin(), mine.end());
      run.failures += failed;
    });
  }
  for (std::thread& t : clients) t.join();
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::sort(run.latenciesMs.begin(), run.latenciesMs.end());
  return run;
}

// Nearest-rank percentile over a sorted list. The index is floor(p·n), clamped to the last
// element: with 1000 samples, p 0.99 picks index 990 and p 0.5 picks index 500. An empty list
// gives 0.
double percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  return sorted[std::min(sorted.size() - 1, std::size_t(p * double(sorted.size())))];
}

}  // namespace

int main() {
  TempDir dir;
  std::string key = addAccount(dir.path(), "bench@example.com");
  key.pop_back();
  // 1LL << 40 is 1,099,511,627,776 bytes, far above the roughly 512 MB that 1000 uploads of 500
  // KiB add up to.
  ServerProcess server(dir.path(), {"--uploads-per-minute", "0", "--account-quota-bytes",
                                    std::to_string(1LL << 40)});

  const std::string png = makePngOfSize(500 * 1024);
  const std::string body = uploadBody("86400", png);
  const Headers uploadHeaders{{"X-Veru-Key", key}, {"Content-Type", uploadContentType()}};
  std::printf("PNG: %zu bytes (1280x800), %d concurrent clients, keep-alive\n", png.size(),
              kClients);

  // 8 clients × 125 requests gives 1000 uploads.
  const Run uploads = hammer(server.port(), 125, [&](HttpClient& c) {
    return c.post("/api/upload", uploadHeaders, body).status;
  });
  std::printf("uploads: %zu in %.2f s = %.0f uploads/s (target >= 200), p50 %.1f ms, "
              "p99 %.1f ms (target < 150), failures %d\n",
              uploads.latenciesMs.size(), uploads.seconds,
              double(uploads.latenciesMs.size()) / uploads.seconds,
              percentile(uploads.latenciesMs, 0.50), percentile(uploads.latenciesMs, 0.99),
              uploads.failures);

  const Headers pingHeaders{{"X-Veru-Key", key}};
  // 8 clients × 2500 requests gives 20,000 pings.
  const Run pings = hammer(server.port(), 2500, [&](HttpClient& c) {
    return c.post("/api/ping", pingHeaders).status;
  });
  std::printf("pings: %zu in %.2f s = %.0f pings/s (target >= 5000), p50 %.2f ms, p99 %.2f ms, "
              "failures %d\n",
              pings.latenciesMs.size(), pings.seconds,
              double(pings.latenciesMs.size()) / pings.seconds,
              percentile(pings.latenciesMs, 0.50), percentile(pings.latenciesMs, 0.99),
              pings.failures);
  // peakRssKb is divided by 1024 to print MiB.
  std::printf("server peak RSS: %.1f MiB\n", double(server.peakRssKb()) / 1024.0);
  return 0;
}
