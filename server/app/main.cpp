// zivozodu-share: the self-hostable link-sharing server, and its account commands.

#include "Config.h"
#include "Sweeper.h"
#include "core/Secrets.h"
#include "core/ShareService.h"
#include "http/HttpServer.h"
#include "storage/FileBlobStore.h"
#include "storage/SqliteMetadataStore.h"

#include <csignal>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using namespace share;

namespace {

// Used for startup failures and, through the sweeper, for sweep errors.
void logError(const std::string& message) {
  std::cerr << "zivozodu-share: erro: " << message << std::endl;
}

// main has already checked that command[0] is "account". Returns 0 on success, 1 when the service
// refuses, and 2 for any other shape.
int accountCommand(ShareService& service, const std::vector<std::string>& command) {
  if (command.size() == 3 && command[1] == "add") {
    const Outcome<std::string> key = service.addAccount(command[2]);
    if (const Failure* f = failureOf(key)) {
      std::cerr << "zivozodu-share: " << f->message << '\n';
      return 1;
    }
    // Only the key on standard output, so scripts can capture it.
    std::cout << std::get<std::string>(key) << std::endl;
    return 0;
  }
  if (command.size() == 3 && command[1] == "delete") {
    const Outcome<Done> done = service.deleteAccount(command[2]);
    if (const Failure* f = failureOf(done)) {
      std::cerr << "zivozodu-share: " << f->message << '\n';
      return 1;
    }
    std::cerr << "zivozodu-share: conta " << command[2] << " apagada\n";
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}

// Binds first so the real port is known when port 0 asked for any free one; that port goes into
// the public URL only when none was configured. The sweeper lives until run returns, and its
// destructor then stops its thread.
int serve(ShareService& service, const ServerConfig& config) {
  HttpServer server(service, config.http);
  const std::uint16_t port = server.listen();
  if (config.publicUrl.empty())
    service.setPublicUrl(std::string(config.http.tls ? "https://" : "http://") +
                         config.http.address + ":" + std::to_string(port));
  Sweeper sweeper(service, config.sweepInterval, logError);
  // The readiness line: tests and service managers wait for it.
  std::cerr << "zivozodu-share: ouvindo em " << (config.http.tls ? "https://" : "http://")
            << config.http.address << ':' << port << std::endl;
  server.run();
  std::cerr << "zivozodu-share: encerrado" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ConfigResult parsed = parseConfig(argc, argv);
  if (parsed.help) {
    std::cout << kUsage;
    return 0;
  }
  if (!parsed.error.empty()) {
    std::cerr << "zivozodu-share: " << parsed.error << '\n' << kUsage;
    return 2;
  }
  const ServerConfig& config = parsed.config;
  if (!config.command.empty() && config.command[0] != "account") {
    std::cerr << kUsage;
    return 2;
  }
  // A write to a closed socket then fails with an error instead of killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    secrets::init();
    fs::create_directories(config.dataDir);
    SqliteMetadataStore metadata(fs::path(config.dataDir) / "share.db");
    FileBlobStore blobs(fs::path(config.dataDir) / "images");
    SystemClock clock;
    ShareService service(metadata, blobs, clock, config.limits, config.publicUrl);
    // Account commands return before the startup cleanup, so they leave leftover files alone.
    if (!config.command.empty()) return accountCommand(service, config.command);

    // Whatever a crash left behind is cleaned before the first request.
    blobs.removeLeftoverTemporaries();
    service.sweepExpired();
    service.sweepOrphans();
    return serve(service, config);
  } catch (const std::exception& e) {
    logError(e.what());
    return 1;
  }
}
