#include "SqliteMetadataStore.h"

#include <sqlite3.h>

#include <cstring>
#include <stdexcept>

namespace share {
namespace {

// sqlite3_errmsg describes the most recent failed call on this connection, so this must be called
// right after that failure.
[[noreturn]] void raise(sqlite3* db, const char* what) {
  throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// IF NOT EXISTS makes running the schema on every open harmless. The ON DELETE CASCADE clauses act
// only because foreign_keys is switched on in the constructor. The partial expiry index has the
// same conditions that expiredUnpurged filters on.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts(
  id INTEGER PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  created_at INTEGER NOT NULL,
  password_hash TEXT);
CREATE TABLE IF NOT EXISTS api_keys(
  hash BLOB PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS api_keys_by_account ON api_keys(account_id);
CREATE TABLE IF NOT EXISTS uploads(
  id TEXT PRIMARY KEY,
  account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
  size INTEGER NOT NULL,
  delete_token_hash BLOB NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER,
  purged INTEGER NOT NULL DEFAULT 0) WITHOUT ROWID;
-- Covers the usage query (live links and bytes), so a ping reads only the index.
CREATE INDEX IF NOT EXISTS uploads_by_account ON uploads(account_id, purged, expires_at, size);
CREATE INDEX IF NOT EXISTS uploads_by_expiry ON uploads(expires_at)
  WHERE purged = 0 AND expires_at IS NOT NULL;
)sql";

}  // namespace

// A cached prepared statement, reset and unbound when the query ends.
class SqliteMetadataStore::Query {
 public:
  // Borrows the statement, which statements_ owns and the store's destructor finalises.
  Query(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Query() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  // index_ is incremented before use, so parameters are numbered from 1 in call order. The bind
  // calls must follow the order of the ? marks.
  Query& bind(std::int64_t v) {
    sqlite3_bind_int64(stmt_, ++index_, v);
    return *this;
  }
  Query& bind(std::string_view v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the viewed string may go away before step
    // runs.
    sqlite3_bind_text(stmt_, ++index_, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  Query& bind(const secrets::Digest& v) {
    sqlite3_bind_blob(stmt_, ++index_, v.data(), int(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // An empty optional binds NULL, as for an upload with no expiry.
  Query& bind(std::optional<std::int64_t> v) {
    if (v) return bind(*v);
    sqlite3_bind_null(stmt_, ++index_);
    return *this;
  }
  // True while a row is available; false when done. Throws on errors other than constraints.
  bool step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    lastError_ = rc;
    // Masking the low byte folds extended codes such as a UNIQUE or PRIMARY KEY failure into
    // SQLITE_CONSTRAINT. Because a constraint failure also returns false, callers call
    // violatedConstraint to tell it apart from an empty result.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    raise(db_, "sqlite step");
  }
  bool violatedConstraint() const { return (lastError_ & 0xff) == SQLITE_CONSTRAINT; }
  std::int64_t integer(int col) const { return sqlite3_column_int64(stmt_, col); }
  bool isNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::string text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    return p ? std::string(p, sqlite3_column_bytes(stmt_, col)) : std::string();
  }
  secrets::Digest digest(int col) const {
    secrets::Digest d{};
    // A NULL value or a blob of the wrong length leaves the digest value-initialised instead of
    // copying a partial value.
    if (sqlite3_column_bytes(stmt_, col) == int(d.size()))
      std::memcpy(d.data(), sqlite3_column_blob(stmt_, col), d.size());
    return d;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  int index_ = 0;
  int lastError_ = SQLITE_OK;
};

SqliteMetadataStore::SqliteMetadataStore(const std::filesystem::path& file) {
  // NOMUTEX drops SQLite's own per-connection locking, so mutex_ is what keeps threads from using
  // the connection at the same time.
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    throw std::runtime_error("cannot open " + file.string() + ": " + message);
  }
  // Waits up to 5000 ms for another process's lock instead of failing at once with SQLITE_BUSY.
  sqlite3_busy_timeout(db_, 5000);  // the command line may write while the server runs
  exec("PRAGMA journal_mode=WAL");
  // In WAL mode NORMAL keeps every commit through a process crash; only a power cut can
  // lose the last ones, and their files then become orphans that the sweeper removes.
  exec("PRAGMA synchronous=NORMAL");
  // This setting applies per connection and is off by default. Without it, deleting an account
  // would not cascade to its keys and uploads.
  exec("PRAGMA foreign_keys=ON");
  exec(kSchema);
  // Fresh databases already get the column from the schema, so only tables created without it are
  // altered.
  addPasswordColumnIfMissing();
}

// Databases made before the web pages have no password column.
void SqliteMetadataStore::addPasswordColumnIfMissing() {
  bool present = false;
  {
    // The braces end q's life, which resets the statement before the ALTER runs.
    Query q = query("SELECT 1 FROM pragma_table_info('accounts') WHERE name = 'password_hash'");
    present = q.step();
  }
  if (!present) exec("ALTER TABLE accounts ADD COLUMN password_hash TEXT");
}

SqliteMetadataStore::~SqliteMetadataStore() {
  // Statements are finalised before close, because SQLite will not close a connection that still
  // has unfinalised statements.
  for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

void SqliteMetadataStore::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw std::runtime_error(std::string("sqlite: ") + message);
  }
}

SqliteMetadataStore::Query SqliteMetadataStore::query(const char* sql) {
  // The cache key is the literal's address, not its text, so callers pass string literals that
  // live for the whole program. operator[] inserts a null entry that is prepared once. If
  // preparing fails, the entry stays null and the next call tries again.
  sqlite3_stmt*& stmt = statements_[sql];
  if (!stmt && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
                   SQLITE_OK)
    raise(db_, "sqlite prepare");
  return Query(db_, stmt);
}

AddAccountResult SqliteMetadataStore::addAccount(std::string_view email,
                                                 const secrets::Digest& keyHash,
                                                 std::int64_t now,
                                                 std::string_view passwordHash) {
  std::lock_guard lock(mutex_);
  // IMMEDIATE takes the write lock at the start, so a wait for another writer happens here, under
  // the busy timeout, and not partway through the inserts.
  exec("BEGIN IMMEDIATE");
  try {
    Query insert =
        query("INSERT INTO accounts(email, created_at, password_hash) VALUES(?, ?, NULLIF(?, ''))");
    insert.bind(email).bind(now).bind(passwordHash).step();
    // The email column is UNIQUE with NOCASE collation, so an address that differs only in letter
    // case also counts as taken.
    if (insert.violatedConstraint()) {
      exec("ROLLBACK");
      return AddAccountResult::EmailTaken;
    }
    // accounts.id is an INTEGER PRIMARY KEY, which aliases the rowid, so this is the new account's
    // id.
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    query("INSERT INTO api_keys(hash, account_id, created_at) VALUES(?, ?, ?)")
        .bind(keyHash).bind(id).bind(now).step();
    exec("COMMIT");
    return AddAccountResult::Added;
  } catch (...) {
    exec("ROLLBACK");
    throw;
  }
}

std::optional<Account> SqliteMetadataStore::accountByKeyHash(const secrets::Digest& keyHash) {
  std::lock_guard lock(mutex_);
  Query q = query(
      "SELECT a.id, a.email, a.created_at FROM api_keys k JOIN accounts a ON a.id = k.account_id "
      "WHERE k.hash = ?");
  if (!q.bind(keyHash).step()) return std::nullopt;
  return Account{q.integer(0), q.text(1), q.integer(2)};
}

// The comparison uses the column's NOCASE collation, so the lookup ignores letter case.
std::optional<Account> SqliteMetadataStore::accountByEmail(std::string_view email) {
  std::lock_guard lock(mutex_);
  Query q = query("SELECT id, email, created_at FROM accounts WHERE email = ?");
  if (!q.bind(email).step()) return std::nullopt;
  return Account{q.integer(0), q.text(1), q.integer(2)};
}

std::optional<Account> SqliteMetadataStore::accountById(std::int64_t accountId) {
  std::lock_guard lock(mutex_);
  Query q = query("SELECT id, email, created_at FROM accounts WHERE id = ?");
  if (!q.bind(accountId).step()) return std::nullopt;
  return Account{q.integer(0), q.text(1), q.integer(2)};
}

std::string SqliteMetadataStore::passwordHash(std::int64_t accountId) {
  std::lock_guard lock(mutex_);
  Query q = query("SELECT password_hash FROM accounts WHERE id = ?");
  // Both an unknown account and a NULL column give an empty string.
  if (!q.bind(accountId).step()) return {};
  return q.text(0);
}

void SqliteMetadataStore::replaceKey(std::int64_t accountId, const secrets::Digest& keyHash,
                                     std::int64_t now) {
  std::lock_guard lock(mutex_);
  exec("BEGIN IMMEDIATE");
  try {
    // Removes all of the account's keys, then inserts the new one in the same transaction, so
    // after COMMIT only the new key is valid.
    query("DELETE FROM api_keys WHERE account_id = ?").bind(accountId).step();
    query("INSERT INTO api_keys(hash, account_id, created_at) VALUES(?, ?, ?)")
        .bind(keyHash).bind(accountId).bind(now).step();
    exec("COMMIT");
  } catch (...) {
    exec("ROLLBACK");
    throw;
  }
}

std::vector<Upload> SqliteMetadataStore::uploadsOf(std::int64_t accountId) {
  std::lock_guard lock(mutex_);
  Query q = query(
      "SELECT id, size, created_at, expires_at, purged FROM uploads WHERE account_id = ? "
      "ORDER BY created_at DESC, id DESC");
  q.bind(accountId);
  std::vector<Upload> rows;
  while (q.step()) {
    Upload u;
    u.id = q.text(0);
    u.accountId = accountId;
    u.size = q.integer(1);
    u.createdAt = q.integer(2);
    if (!q.isNull(3)) u.expiresAt = q.integer(3);
    u.purged = q.integer(4) != 0;
    rows.push_back(std::move(u));
  }
  return rows;
}

// Ids are gathered before the delete because the cascade removes those rows. Rows already marked
// purged are left out of the returned list.
std::vector<std::string> SqliteMetadataStore::deleteAccount(std::int64_t accountId) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> ids;
  exec("BEGIN IMMEDIATE");
  try {
    {
      Query q = query("SELECT id FROM uploads WHERE account_id = ? AND purged = 0");
      q.bind(accountId);
      while (q.step()) ids.push_back(q.text(0));
    }
    query("DELETE FROM accounts WHERE id = ?").bind(accountId).step();
    exec("COMMIT");
  } catch (...) {
    exec("ROLLBACK");
    throw;
  }
  return ids;
}

// Counts only live uploads: not purged and either never expiring or expiring after now, so an
// expiry equal to now no longer counts. COALESCE turns the NULL sum of zero rows into 0. For
// example, live sizes of 300 and 500 give {2, 800}. The caller must hold mutex_.
AccountUsage SqliteMetadataStore::usageLocked(std::int64_t accountId, std::int64_t now) {
  Query q = query(
      "SELECT COUNT(*), COALESCE(SUM(size), 0) FROM uploads WHERE account_id = ? AND purged = 0 "
      "AND (expires_at IS NULL OR expires_at > ?)");
  q.bind(accountId).bind(now).step();
  return AccountUsage{q.integer(0), q.integer(1)};
}

AccountUsage SqliteMetadataStore::usage(std::int64_t accountId, std::int64_t now) {
  std::lock_guard lock(mutex_);
  return usageLocked(accountId, now);
}

InsertUploadResult SqliteMetadataStore::insertUpload(const Upload& u, std::int64_t quotaBytes,
                                                     std::int64_t now) {
  std::lock_guard lock(mutex_);
  exec("BEGIN IMMEDIATE");
  try {
    // For example, with a quota of 1000 and 800 stored, a 300-byte upload gives 1100 and is
    // refused, while 200 reaches exactly 1000 and is allowed. Checking and inserting in one
    // transaction means no other writer can add rows in between.
    if (usageLocked(u.accountId, now).storedBytes + u.size > quotaBytes) {
      exec("ROLLBACK");
      return InsertUploadResult::OverQuota;
    }
    Query insert = query(
        "INSERT INTO uploads(id, account_id, size, delete_token_hash, created_at, expires_at) "
        "VALUES(?, ?, ?, ?, ?, ?)");
    insert.bind(u.id).bind(u.accountId).bind(u.size).bind(u.deleteTokenHash)
        .bind(u.createdAt).bind(u.expiresAt).step();
    // The only constraint expected here is the id primary key, so IdTaken lets the caller retry
    // with a new id.
    if (insert.violatedConstraint()) {
      exec("ROLLBACK");
      return InsertUploadResult::IdTaken;
    }
    exec("COMMIT");
    return InsertUploadResult::Inserted;
  } catch (...) {
    exec("ROLLBACK");
    throw;
  }
}

std::optional<Upload> SqliteMetadataStore::upload(std::string_view id) {
  std::lock_guard lock(mutex_);
  Query q = query(
      "SELECT id, account_id, size, delete_token_hash, created_at, expires_at, purged "
      "FROM uploads WHERE id = ?");
  if (!q.bind(id).step()) return std::nullopt;
  Upload u;
  u.id = q.text(0);
  u.accountId = q.integer(1);
  u.size = q.integer(2);
  // A stored hash of the wrong length comes back value-initialised.
  u.deleteTokenHash = q.digest(3);
  u.createdAt = q.integer(4);
  if (!q.isNull(5)) u.expiresAt = q.integer(5);
  u.purged = q.integer(6) != 0;
  return u;
}

bool SqliteMetadataStore::deleteUpload(std::string_view id) {
  std::lock_guard lock(mutex_);
  query("DELETE FROM uploads WHERE id = ?").bind(id).step();
  // sqlite3_changes reports the last statement on this connection. Holding mutex_ ensures no other
  // statement ran in between.
  return sqlite3_changes(db_) > 0;
}

std::vector<std::string> SqliteMetadataStore::expiredUnpurged(std::int64_t now, int limit) {
  std::lock_guard lock(mutex_);
  Query q = query(
      "SELECT id FROM uploads WHERE purged = 0 AND expires_at IS NOT NULL AND expires_at <= ? "
      "ORDER BY expires_at LIMIT ?");
  q.bind(now).bind(std::int64_t{limit});
  std::vector<std::string> ids;
  while (q.step()) ids.push_back(q.text(0));
  return ids;
}

void SqliteMetadataStore::markPurged(std::string_view id) {
  std::lock_guard lock(mutex_);
  // The row is kept with purged set, so upload and uploadsOf still return it while ownsBlob and
  // usage no longer count it.
  query("UPDATE uploads SET purged = 1 WHERE id = ?").bind(id).step();
}

// False both for an unknown id and for a purged row.
bool SqliteMetadataStore::ownsBlob(std::string_view id) {
  std::lock_guard lock(mutex_);
  Query q = query("SELECT 1 FROM uploads WHERE id = ? AND purged = 0");
  return q.bind(id).step();
}

}  // namespace share
