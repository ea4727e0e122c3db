#include "bank/AnswerLog.h"

#include <sqlite3.h>

#include "bank/UserTables.h"
#include "base/Log.h"
#include "platform/SettingsStore.h"

namespace {
const char kVersionName[] = "answer log schema";
const char kWhat[] = "answer log";

bool migrate(sqlite3* db) {
    return usertables::migrate(
        db, kVersionName, {[](sqlite3* d) {
            return usertables::exec(d,
                                    "create table answer_log(id integer primary key, paper integer not null,"
                                    " section text not null, number integer not null, kind integer not null,"
                                    " marked integer not null, right_count integer not null,"
                                    " day integer not null, at integer not null);"
                                    "create index answer_log_day on answer_log(day)",
                                    kWhat);
        }},
        kWhat);
}
}  // namespace

int AnswerLog::schemaVersion() {
    return 1;
}

bool AnswerLog::addIn(sqlite3* db, const Row& row) {
    if (row.paperId <= 0 || row.marked <= 0) return true;
    return migrate(db) &&
           usertables::run(
               db,
               "insert into answer_log(paper, section, number, kind, marked, right_count, day, at)"
               " values(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
               {row.paperId, row.number, static_cast<long long>(row.kind), row.marked, row.right, row.day,
                row.at},
               2, row.section, kWhat);
}

std::vector<AnswerLog::Row> AnswerLog::rows(int64_t fromDay, int64_t toDay) {
    std::vector<Row> out;
    stage::SettingsStore::getInstance()->read([&](sqlite3* db) {
        if (storedTablesVersion(db, kVersionName) < 1) return;
        usertables::eachRow(
            db,
            "select paper, section, number, kind, marked, right_count, day, at from answer_log"
            " where day between ?1 and ?2 order by day, id",
            {fromDay, toDay},
            [&](sqlite3_stmt* stmt) {
                Row r;
                usertables::readItem(stmt, 0, r.paperId, r.section, r.number);
                int kind = sqlite3_column_int(stmt, 3);
                r.kind = kind == 1 ? Kind::Test : kind == 2 ? Kind::Mock : Kind::Practice;
                r.marked = sqlite3_column_int(stmt, 4);
                r.right = sqlite3_column_int(stmt, 5);
                r.day = sqlite3_column_int64(stmt, 6);
                r.at = sqlite3_column_int64(stmt, 7);
                out.push_back(r);
            },
            kWhat);
    });
    return out;
}
