#pragma once
// The server's settings, from an optional file and the command line (which wins).

#include "core/Limits.h"
#include "http/HttpSettings.h"

#include <chrono>
#include <string>
#include <vector>

namespace share {

struct ServerConfig {
  HttpSettings http;
  Limits limits;
  std::string dataDir = "zivozodu-share-data";
  std::string publicUrl;  // empty: http(s)://<listen address>
  std::chrono::milliseconds sweepInterval{30'000};
  std::vector<std::string> command;  // e.g. {"account", "add", "a@b.c"}; empty: serve
};

struct ConfigResult {
  ServerConfig config;
  std::string error;  // non-empty: a Portuguese message for the operator
  bool help = false;
};

ConfigResult parseConfig(int argc, char** argv);

extern const char* const kUsage;

}  // namespace share
