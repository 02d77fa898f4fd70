// The pages' core pieces without HTTP: lifetimes in the program's words, the sign-in
// throttle's window, and that revoking from the dashboard needs the link's owner.

#include "FakeClock.h"
#include "core/LinkLifetime.h"
#include "core/Secrets.h"
#include "core/SignInThrottle.h"
#include "core/WebAccounts.h"
#include "storage/FileBlobStore.h"
#include "storage/SqliteMetadataStore.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace share;
using sharetest::FakeClock;

namespace {

// Each case sets only expiresAt and purged on a fresh Upload against a fixed now. A missing expiry
// reads "sem expirar", zero or negative seconds read "expirado", and a purged row reads "expirado"
// even with 3600 seconds left.
TEST(LinkLifetimeTest, SpeaksLikeTheProgram) {
  const std::int64_t now = 1'800'000'000;
  struct Case {
    std::optional<std::int64_t> left;
    bool purged;
    const char* text;
  };
  // The rows pin the boundaries. Under an hour shows whole minutes with a floor of 1, so 30 s
  // gives 1 min and 3599 s gives 59. 5400 s gives 2 h, one second short of two days still gives 48
  // h, and exactly two days switches to days, where 6.5 days reads as 7.
  const Case cases[] = {
      {std::nullopt, false, "sem expirar"}, {0, false, "expirado"},
      {-5, false, "expirado"},              {3600, true, "expirado"},
      {1, false, "expira em 1 min"},        {30, false, "expira em 1 min"},
      {3599, false, "expira em 59 min"},    {3600, false, "expira em 1 h"},
      {5400, false, "expira em 2 h"},       {2 * 86400 - 1, false, "expira em 48 h"},
      {2 * 86400, false, "expira em 2 dias"}, {6 * 86400 + 43200, false, "expira em 7 dias"},
  };
  for (const Case& c : cases) {
    Upload u;
    if (c.left) u.expiresAt = now + *c.left;
    u.purged = c.purged;
    // The streamed value names the failing case; -1 marks the case with no expiry.
    EXPECT_EQ(remainingLifetimeText(u, now), c.text) << (c.left ? *c.left : -1);
  }
}

TEST(SignInThrottleTest, BlocksPastTheAllowanceUntilTheWindowEnds) {
  FakeClock clock;
  // Three failures are allowed per key within a 900-second window.
  SignInThrottle throttle(clock, 3, 900);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(throttle.blocked("a"));
    throttle.recordFailure("a");
  }
  EXPECT_TRUE(throttle.blocked("a"));
  // Keys are counted apart, so "b" is not blocked by the failures of "a".
  EXPECT_FALSE(throttle.blocked("b"));
  clock.advance(std::chrono::seconds(899));
  EXPECT_TRUE(throttle.blocked("a"));
  // The block lasts exactly the window: 899 s after the third failure it still holds, and at 900 s
  // it lifts.
  clock.advance(std::chrono::seconds(1));
  EXPECT_FALSE(throttle.blocked("a"));
}

TEST(WebAccountsTest, RevokesOnlyOwnLinksAndNewKeysReplaceOldOnes) {
  secrets::init();
  sharetest::TempDir dir;
  SqliteMetadataStore metadata(dir.path() / "share.db");
  FileBlobStore blobs(dir.path() / "images");
  FakeClock clock;
  WebAccounts accounts(metadata, blobs, clock);
  // Two accounts, so that a revoke can be tried by someone other than the link's owner.
  const NewAccount ana = std::get<NewAccount>(accounts.signUp("ana@example.com", "senha-da-ana"));
  const NewAccount bia = std::get<NewAccount>(accounts.signUp("bia@example.com", "senha-da-bia"));

  Upload row;
  row.id = "AAAAAAAAAA";
  row.accountId = ana.account.id;
  row.size = 3;
  row.createdAt = clock.seconds();
  // The three-byte blob matches row.size, and both blob and row exist so that revoking can be seen
  // to remove each.
  ASSERT_TRUE(blobs.put(row.id, "png"));
  ASSERT_EQ(metadata.insertUpload(row, 1000, clock.seconds()), InsertUploadResult::Inserted);

  // A revoke by another account fails and leaves the row in place; the owner's revoke removes both
  // the row and the blob.
  EXPECT_FALSE(accounts.revoke(bia.account.id, row.id));
  EXPECT_TRUE(metadata.upload(row.id));
  EXPECT_TRUE(accounts.revoke(ana.account.id, row.id));
  EXPECT_FALSE(metadata.upload(row.id));
  EXPECT_FALSE(blobs.get(row.id));

  // newKey makes the account's previous key stop resolving, while another account's key still
  // resolves.
  const std::string key = accounts.newKey(ana.account.id);
  EXPECT_FALSE(metadata.accountByKeyHash(secrets::sha256(ana.apiKey)));
  EXPECT_EQ(metadata.accountByKeyHash(secrets::sha256(key))->id, ana.account.id);
  EXPECT_EQ(metadata.accountByKeyHash(secrets::sha256(bia.apiKey))->id, bia.account.id);
}

}  // namespace

namespace {

// A database made before accounts had passwords gains the column and keeps its accounts.
TEST(WebAccountsTest, OlderDatabasesGainThePasswordColumn) {
  secrets::init();
  sharetest::TempDir dir;
  const auto file = dir.path() / "share.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Builds the older schema by hand, with no password column, and one account with id 1.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE accounts(id INTEGER PRIMARY KEY, email TEXT NOT NULL UNIQUE "
                         "COLLATE NOCASE, created_at INTEGER NOT NULL);"
                         "INSERT INTO accounts VALUES(1, 'velha@example.com', 5);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  SqliteMetadataStore metadata(file);
  FileBlobStore blobs(dir.path() / "images");
  FakeClock clock;
  WebAccounts accounts(metadata, blobs, clock);
  // Opening the store added the column and left the old account with an empty password hash, so
  // signing in as it fails whatever the password.
  EXPECT_EQ(metadata.passwordHash(1), "");
  EXPECT_TRUE(failureOf(accounts.signIn("velha@example.com", "qualquer-senha", "127.0.0.1")));
  // New accounts still sign up and sign in on the migrated file.
  EXPECT_FALSE(failureOf(accounts.signUp("nova@example.com", "senha-boa-123")));
  EXPECT_FALSE(failureOf(accounts.signIn("nova@example.com", "senha-boa-123", "127.0.0.1")));
}

}  // namespace
