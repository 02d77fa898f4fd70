/*
 * Starts the server executable as a child and pipes its standard error to a reader thread. That
 * thread appends everything to a log under the mutex and signals the condition variable, which the
 * constructor waits on for the listening line before reading the port from it. stop signals and
 * reaps the child, then joins the reader, which ends once the pipe closes. addAccount runs the
 * same executable once and collects its standard output.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <random>
#include <stdexcept>

#ifndef ZIVOZODU_SHARE_BINARY
#error "ZIVOZODU_SHARE_BINARY must name the server executable"
#endif

extern char** environ;

namespace sharetest {
namespace fs = std::filesystem;

TempDir::TempDir() {
  std::random_device rd;
  // The name comes from a random number; create_directories does not fail if the folder already
  // exists.
  path_ = fs::temp_directory_path() / ("zivozodu-share-test-" + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

namespace {

// argv[0] must be a path, since posix_spawn does not search PATH. The child inherits this
// environment, and a negative fd leaves that stream as the parent's.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd, int stderrFd) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
  if (stderrFd >= 0) posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  return pid;
}

// Returns the number after "Field:", where stol skips the padding and stops at the unit, or -1
// when the file or the field is missing.
long procStatusKb(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return -1;
}

}  // namespace

std::string addAccount(const fs::path& dataDir, const std::string& email, int* exitStatus) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  const pid_t pid = spawn({ZIVOZODU_SHARE_BINARY, "--data", dataDir.string(), "account", "add",
                           email},
                          out[1], -1);
  ::close(out[1]);
  std::string text;
  char buffer[256];
  // Reading reaches end-of-file once the child exits, because the parent closed its copy of the
  // write end and O_CLOEXEC keeps that end out of other children.
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (exitStatus) *exitStatus = status;
  return text;
}

ServerProcess::ServerProcess(const fs::path& dataDir, std::vector<std::string> extraArgs,
                             const std::string& scheme) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // Port 0 lets the system choose a free port, which the readiness line then reports.
  std::vector<std::string> args{ZIVOZODU_SHARE_BINARY, "--data", dataDir.string(), "--listen",
                                "127.0.0.1:0"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  pid_ = spawn(args, -1, err[1]);
  ::close(err[1]);
  errFd_ = err[0];

  // Readiness is the "ouvindo em" line; the reader keeps draining the pipe afterwards.
  reader_ = std::thread([this] {
    char buffer[4096];
    for (ssize_t n; (n = ::read(errFd_, buffer, sizeof buffer)) > 0;) {
      std::lock_guard lock(mutex_);
      log_.append(buffer, std::size_t(n));
      ready_.notify_all();
    }
    std::lock_guard lock(mutex_);
    ended_ = true;
    ready_.notify_all();
  });
  std::unique_lock lock(mutex_);
  const std::string marker = "ouvindo em " + scheme + "://";
  // Waits until the marker's line is complete or standard error has closed.
  ready_.wait(lock, [&] {
    const std::size_t at = log_.find(marker);
    return ended_ || (at != std::string::npos && log_.find('\n', at) != std::string::npos);
  });
  const std::size_t at = log_.find(marker);
  if (at == std::string::npos) {
    const std::string text = log_;
    lock.unlock();
    reader_.join();
    throw std::runtime_error("server did not start: " + text);
  }
  const std::size_t end = log_.find('\n', at);
  const std::size_t colon = log_.rfind(':', end);
  port_ = std::uint16_t(std::stoi(log_.substr(colon + 1, end - colon - 1)));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) stop(SIGTERM);
}

int ServerProcess::stop(int signal) {
  int status = 0;
  if (pid_ > 0) {
    ::kill(pid_, signal);
    waitpid(pid_, &status, 0);
    // Clearing pid_ keeps the destructor from signaling again; rssKb and peakRssKb then find no
    // process and give -1.
    pid_ = -1;
  }
  // Joined only after the child is reaped, by which time the reader has seen end-of-file.
  if (reader_.joinable()) reader_.join();
  if (errFd_ >= 0) ::close(errFd_);
  errFd_ = -1;
  return status;
}

long ServerProcess::rssKb() const { return procStatusKb(pid_, "VmRSS"); }
long ServerProcess::peakRssKb() const { return procStatusKb(pid_, "VmHWM"); }

std::string ServerProcess::log() const {
  std::lock_guard lock(mutex_);
  return log_;
}

}  // namespace sharetest
