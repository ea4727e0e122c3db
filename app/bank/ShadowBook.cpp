/*
 * Stores sentence scores in the settings store's database and reads them back. A save checks the
 * score, brings the tables up to the current schema, then writes the score row and the day row, so
 * the tables come into being with the first save. The readers do not migrate: they look at the
 * stored version first and give an empty result while it is 0.
 */
#include "bank/ShadowBook.h"

#include <sqlite3.h>

#include <ctime>
#include <iterator>

#include "bank/UserTables.h"
#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {
// The key of this schema's version in table meta. Under another name the stored version would read
// as 0, and step 1 would fail on creating tables that already exist.
const char kVersionName[] = "shadow book schema";

// Each step takes the tables from the version before it to its own; steps are only ever appended.
const char* const kMigrations[] = {
    // 1: the latest score per sentence; one row per local day with a reading.
    "create table shadow_scores(audio text not null, seq integer not null, heard integer not null,"
    " scored integer not null, marks text not null, at integer not null, primary key(audio, seq));"
    "create table shadow_days(day integer primary key not null)",
};

constexpr size_t kMaxMarks = 2000;

bool validAudio(const std::string& audio) {
    if (audio.empty() || audio.size() > 64) return false;
    // Unsigned, because isalnum is undefined for negative values other than EOF.
    for (unsigned char c : audio)
        if (!isalnum(c)) return false;
    return true;
}

// The counts must agree with the marks: "10-1" goes with heard 2 and scored 3, since '-' is left
// out of both. At least one word must be scored.
bool validScore(const ShadowScore& s) {
    if (s.scored < 1 || s.heard < 0 || s.heard > s.scored || s.marks.size() > kMaxMarks) return false;
    int ones = 0, scoredMarks = 0;
    for (char c : s.marks) {
        if (c != '0' && c != '1' && c != '-') return false;
        ones += c == '1';
        scoredMarks += c != '-';
    }
    return ones == s.heard && scoredMarks == s.scored;
}

// The local calendar day of `when`, as a day count, so that days compare and count as integers.
long long localDay(time_t when) {
    // The offset shifts the time to local days before the division: 1700000000 is day 19675 in
    // UTC, but at UTC+8 (28800 s) it is day 19676. Without a local time the UTC day is used.
    struct tm local {};
    if (!localtime_r(&when, &local)) return static_cast<long long>(when / 86400);
    return static_cast<long long>((when + local.tm_gmtoff) / 86400);
}

// Uses up the statement: it is finalized on success and failure alike, so callers must not touch
// it afterwards. Only SQLITE_DONE is success, which suits statements that return no rows.
bool step(sqlite3* db, sqlite3_stmt* stmt) {
    bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    if (!ok) stage::log("shadow book: %s", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return ok;
}

sqlite3_stmt* prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        stage::log("shadow book: %s", sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

}  // namespace

int ShadowBook::schemaVersion() {
    return static_cast<int>(std::size(kMigrations));
}

bool ShadowBook::save(const std::string& audio, int seq, const ShadowScore& score) {
    if (!validAudio(audio) || seq < 0 || !validScore(score)) {
        stage::log("shadow book: refused a score of %d/%d for sentence %d", score.heard, score.scored, seq);
        return false;
    }
    // One time serves both rows, so a score that carries its own time is booked on that time's
    // day.
    const time_t now = score.at > 0 ? static_cast<time_t>(score.at) : time(nullptr);
    return stage::SettingsStore::getInstance()->transaction([&](sqlite3* db) {
        if (!migrateTables(db, kVersionName, kMigrations, std::size(kMigrations), "shadow book"))
            return false;
        // The primary key (audio, seq) makes this replace the sentence's earlier row, whichever of
        // the two has the later time.
        sqlite3_stmt* put =
            prepare(db,
                    "insert or replace into shadow_scores(audio, seq, heard, scored, marks, at)"
                    " values(?, ?, ?, ?, ?, ?)");
        if (!put) return false;
        sqlite3_bind_text(put, 1, audio.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(put, 2, seq);
        sqlite3_bind_int(put, 3, score.heard);
        sqlite3_bind_int(put, 4, score.scored);
        sqlite3_bind_text(put, 5, score.marks.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(put, 6, static_cast<long long>(now));
        if (!step(db, put)) return false;
        // A second score on the same day meets the primary key and is ignored, so the row count is
        // the number of days.
        sqlite3_stmt* day = prepare(db, "insert or ignore into shadow_days(day) values(?)");
        if (!day) return false;
        sqlite3_bind_int64(day, 1, localDay(now));
        return step(db, day);
    });
}

std::map<int, ShadowScore> ShadowBook::scoresOf(const std::string& audio) {
    std::map<int, ShadowScore> out;
    if (!validAudio(audio)) return out;
    stage::SettingsStore::getInstance()->read([&](sqlite3* db) {
        // Before the first score the tables do not exist yet: nothing kept.
        if (storedTablesVersion(db, kVersionName) < 1) return;
        sqlite3_stmt* stmt =
            prepare(db, "select seq, heard, scored, marks, at from shadow_scores where audio = ?");
        if (!stmt) return;
        sqlite3_bind_text(stmt, 1, audio.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            ShadowScore s;
            s.heard = sqlite3_column_int(stmt, 1);
            s.scored = sqlite3_column_int(stmt, 2);
            const unsigned char* marks = sqlite3_column_text(stmt, 3);
            s.marks = marks ? reinterpret_cast<const char*>(marks) : "";
            s.at = sqlite3_column_int64(stmt, 4);
            out[sqlite3_column_int(stmt, 0)] = s;
        }
        sqlite3_finalize(stmt);
    });
    return out;
}

int ShadowBook::practiceDays() {
    int days = 0;
    stage::SettingsStore::getInstance()->read([&](sqlite3* db) {
        if (storedTablesVersion(db, kVersionName) < 1) return;
        sqlite3_stmt* stmt = prepare(db, "select count(*) from shadow_days");
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW) days = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
    });
    return days;
}
