// SIGKILL in the middle of a stream of uploads: after a restart every answered upload is
// served, no row lacks its file, and no file lacks its row.

#include "storage/FileBlobStore.h"
#include "support/HttpClient.h"
#include "support/ServerProcess.h"
#include "support/TestPng.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

using namespace sharetest;
namespace fs = std::filesystem;

namespace {

std::set<std::string> liveRowIds(const fs::path& db) {
  sqlite3* handle = nullptr;
  std::set<std::string> ids;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(handle, "SELECT id FROM uploads WHERE purged = 0", -1, &stmt, nullptr);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
      ids.insert(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(handle);
  return ids;
}

}  // namespace

TEST(Crash, KillDuringUploadsLosesNoAnsweredUploadAndLeavesNoRowWithoutFile) {
  TempDir dir;
  std::string key = addAccount(dir.path(), "ana@example.com");
  key.pop_back();
  const std::vector<std::string> args{"--uploads-per-minute", "0"};
  auto server = std::make_unique<ServerProcess>(dir.path(), args);

  std::mutex mutex;
  std::map<std::string, std::string> answered;  // id -> bytes
  std::atomic<bool> dead{false};
  std::vector<std::thread> uploaders;
  for (int t = 0; t < 3; ++t) {
    uploaders.emplace_back([&, t] {
      const std::uint16_t port = server->port();
      for (std::uint32_t i = 0; !dead; ++i) {
        const std::string png = makePng(96, 64, 64, std::uint32_t(t * 100000) + i);
        try {
          HttpClient client(port);
          const Reply reply = upload(client, key, "0", png);
          if (reply.status == 200) {
            std::lock_guard lock(mutex);
            answered[reply.json()["id"]] = png;
          }
        } catch (const std::exception&) {
          return;  // the server is gone
        }
      }
    });
  }
  for (;;) {  // until enough uploads have been answered
    std::this_thread::yield();
    std::lock_guard lock(mutex);
    if (answered.size() >= 40) break;
  }
  const int status = server->stop(SIGKILL);
  dead = true;
  for (std::thread& t : uploaders) t.join();
  ASSERT_TRUE(WIFSIGNALED(status));

  // Straight after the crash: every row points at a complete file.
  share::FileBlobStore blobs(dir.path() / "images");
  for (const std::string& id : liveRowIds(dir.path() / "share.db"))
    EXPECT_TRUE(fs::exists(blobs.pathOf(id))) << "row without file: " << id;

  server = std::make_unique<ServerProcess>(dir.path(), args);
  HttpClient client(server->port());
  for (const auto& [id, png] : answered) {
    const Reply image = client.get("/s/" + id);
    EXPECT_EQ(image.status, 200) << id;
    EXPECT_TRUE(image.body == png) << "served bytes differ for " << id;
  }
  // The restart swept what the crash left: no temporary, no file without a row.
  const std::set<std::string> rows = liveRowIds(dir.path() / "share.db");
  for (const std::string& id : blobs.list()) EXPECT_TRUE(rows.contains(id)) << "orphan: " << id;
  EXPECT_TRUE(fs::is_empty(dir.path() / "images" / ".tmp"));
}
