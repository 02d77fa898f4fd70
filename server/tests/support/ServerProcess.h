#pragma once
// Runs the real zivozodu-share binary on loopback with a data folder, for tests and
// benchmarks: waits for its readiness line, reads its port and its memory figures.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sharetest {

// A fresh folder under the system's temporary directory, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Runs `zivozodu-share --data DIR account add EMAIL`; returns its standard output.
std::string addAccount(const std::filesystem::path& dataDir, const std::string& email,
                       int* exitStatus = nullptr);

class ServerProcess {
 public:
  // Starts the server on 127.0.0.1 with a free port and waits until it listens.
  // scheme is "https" when the arguments give the server a certificate.
  ServerProcess(const std::filesystem::path& dataDir, std::vector<std::string> extraArgs = {},
                const std::string& scheme = "http");
  ~ServerProcess();

  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  // VmRSS and VmHWM (peak) from /proc, in KiB.
  long rssKb() const;
  long peakRssKb() const;
  // Sends the signal and waits for the process to end; returns its wait status.
  int stop(int signal);
  // Everything the server wrote to standard error so far.
  std::string log() const;

 private:
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
  int errFd_ = -1;
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  bool ended_ = false;
  std::string log_;
  std::thread reader_;
};

}  // namespace sharetest
