/*
 * Runs the sweeps on a background thread. Each interval it sweeps expired uploads, and it sweeps
 * orphans once an hour has passed since the last orphan sweep. Any exception is logged and the
 * loop carries on.
 */
#include "Sweeper.h"

#include "core/ShareService.h"

namespace share {

namespace {
// Orphans only come from a crash or a failed removal, so looking for them hourly is plenty.
constexpr auto kOrphanEvery = std::chrono::hours(1);
}  // namespace

Sweeper::Sweeper(ShareService& service, std::chrono::milliseconds interval,
                 std::function<void(const std::string&)> logError)
    : service_(service), interval_(interval), logError_(std::move(logError)),
      thread_([this] { loop(); }) {}

Sweeper::~Sweeper() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void Sweeper::loop() {
  auto lastOrphanSweep = std::chrono::steady_clock::now();
  std::unique_lock lock(mutex_);
  // The lock is dropped while sweeping so the destructor can set stopping_. The predicate then
  // ends the loop at once instead of after another interval.
  while (!wake_.wait_for(lock, interval_, [this] { return stopping_; })) {
    lock.unlock();
    try {
      service_.sweepExpired();
      if (std::chrono::steady_clock::now() - lastOrphanSweep >= kOrphanEvery) {
        service_.sweepOrphans();
        lastOrphanSweep = std::chrono::steady_clock::now();
      }
    } catch (const std::exception& e) {
      logError_(std::string("limpeza: ") + e.what());
    }
    lock.lock();
  }
}

}  // namespace share
