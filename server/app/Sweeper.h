#pragma once
// Removes expired uploads' files on a fixed interval, and orphan files now and then, on a
// thread of its own that ends when the sweeper is destroyed.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace share {

class ShareService;

class Sweeper {
 public:
  Sweeper(ShareService& service, std::chrono::milliseconds interval,
          std::function<void(const std::string&)> logError);
  ~Sweeper();

 private:
  void loop();

  ShareService& service_;
  const std::chrono::milliseconds interval_;
  std::function<void(const std::string&)> logError_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace share
