/*
 * Enlarges a question-paper SQLite database by duplicating its own papers under new ids. grow
 * builds a separate output directory and works on a copied database there, while growCurrent
 * changes the given database in place. Both then take the same path: open, begin a transaction,
 * fill a temporary table that pairs each new id with a source id, run one SQL script that joins
 * the bank's tables to those pairs, and commit. Once the database is open, an error text steers
 * the flow: while it is non-empty the remaining steps are skipped, and it is what the caller gets.
 */
#include "bank/GrownBank.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace bankdb {
namespace {

namespace fs = std::filesystem;

// Takes several statements in one text; sqlite3_exec stops at the first that fails, leaving the
// earlier ones in the open transaction. An empty result means success, which the callers test with
// error.empty().
std::string run(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return "";
    std::string error = message ? message : "sqlite3_exec failed";
    // The message is allocated by SQLite and must go back through sqlite3_free, after its text has
    // been copied.
    sqlite3_free(message);
    return error;
}

// Every copied row takes the new paper id in its paper column and, where it has one, its audio set.
const char kCopy[] =
    "insert into zarnik(testset, optiona, optionb, optionc, optiond, answer, transcript, analysis,"
    " audioset, audiono, itemno)"
    " select g.newid, optiona, optionb, optionc, optiond, answer, transcript, analysis, g.newid, audiono, "
    "itemno"
    " from zarnik join grown g on testset = g.src order by g.newid desc, zarnik.id;"
    "insert into zarnikSectionB_origin(audioset, setid, transcript, analysis, testsetid)"
    " select g.newid, setid, transcript, analysis, g.newid"
    " from zarnikSectionB_origin join grown g on testsetid = g.src order by g.newid desc, "
    "zarnikSectionB_origin.id;"
    "insert into zarnikSectionB(testsetid, optiona, optionb, optionc, optiond, answer, setid, originid)"
    " select g.newid, optiona, optionb, optionc, optiond, answer, setid, originid"
    " from zarnikSectionB join grown g on testsetid = g.src order by g.newid desc, zarnikSectionB.id;"
    "insert into zarnikSectionC_origin(audioset, transcript, analysis, testsetid)"
    " select g.newid, transcript, analysis, g.newid"
    " from zarnikSectionC_origin join grown g on testsetid = g.src order by g.newid desc, "
    "zarnikSectionC_origin.id;"
    "insert into zarnikSectionC(testsetid, blanktext, answer, altanswer, originid)"
    " select g.newid, blanktext, answer, altanswer, originid"
    " from zarnikSectionC join grown g on testsetid = g.src order by g.newid desc, zarnikSectionC.id;"
    "insert into mp3(filename, seconds)"
    " select g.newid || substr(filename, length(g.src) + 1), seconds"
    " from mp3 join grown g on substr(filename, 1, length(g.src)) = cast(g.src as text);";

}  // namespace

int grownPaperId(int n) {
    // Whole years come off the year and the remainder off the month, so the month stays within 1
    // to 12. For n = 13 this is (2008 - 1) * 100 + (12 - 1) = 200711; the last permitted n, 12107,
    // gives 100001.
    return (2008 - n / 12) * 100 + (12 - n % 12);
}

std::string grow(const std::string& assetsDir, const std::string& outDir, int papers) {
    std::error_code ec;
    fs::remove_all(outDir, ec);
    fs::create_directories(outDir, ec);
    if (ec) return "cannot create " + outDir + ": " + ec.message();
    // Not recursive: a subdirectory is linked as a whole. If assetsDir does not exist the loop has
    // no entries, and the copy_file below reports the failure.
    for (const fs::directory_entry& entry : fs::directory_iterator(assetsDir, ec)) {
        // A link here would send the inserts below into the packaged database itself, so this one
        // file is copied instead.
        if (entry.path().filename() == "english.sqlite") continue;
        // The target is made absolute because a relative one would be resolved from outDir, where
        // the link lies, not from the working directory.
        fs::create_symlink(fs::absolute(entry.path()), fs::path(outDir) / entry.path().filename(), ec);
        if (ec) return "cannot link " + entry.path().string() + ": " + ec.message();
    }
    const std::string db = outDir + "/english.sqlite";
    fs::copy_file(fs::path(assetsDir) / "english.sqlite", db, ec);
    if (ec) return "cannot copy the database: " + ec.message();

    sqlite3* handle = nullptr;
    if (sqlite3_open(db.c_str(), &handle) != SQLITE_OK) {
        // SQLite normally hands out a handle even when opening fails. It holds the error text, so
        // that is copied before the close.
        std::string error = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        return error;
    }
    // The pairs live in a temp table, which belongs to this connection and never reaches the file.
    std::string error = run(handle, "begin; create temp table grown(newid integer, src integer);");
    // The shipped papers, newest first, are the sources in turn.
    std::vector<int> sources;
    sqlite3_stmt* stmt = nullptr;
    if (error.empty() &&
        sqlite3_prepare_v2(handle, "select distinct testset from zarnik order by testset desc", -1, &stmt,
                           nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) sources.push_back(sqlite3_column_int(stmt, 0));
    }
    // Finalizing a null statement does nothing, so this also holds when the query was skipped or
    // failed. A statement left open would keep sqlite3_close from closing.
    sqlite3_finalize(stmt);
    if (error.empty() && sources.empty()) error = "the packaged database holds no paper";
    // The limit is on the copies, not on the total. The cast keeps the difference signed, so
    // asking for fewer papers than are shipped gives a negative number and not a huge one.
    if (error.empty() && papers - static_cast<int>(sources.size()) > kMaxGrownPapers)
        error = "at most " + std::to_string(kMaxGrownPapers) + " papers can be grown";
    // With 3 sources and papers = 8, n runs from 0 to 4 and takes sources 0, 1, 2, 0, 1. If papers
    // is no more than the shipped count nothing is added, and no shipped paper is removed.
    for (int n = 0; error.empty() && n + static_cast<int>(sources.size()) < papers; ++n)
        error = run(handle, "insert into grown values(" + std::to_string(grownPaperId(n)) + "," +
                                std::to_string(sources[static_cast<size_t>(n) % sources.size()]) + ");");
    if (error.empty()) error = run(handle, kCopy);
    if (error.empty()) error = run(handle, "commit;");
    // Closing without the commit rolls the transaction back, so a failed run leaves the copy with
    // the shipped papers alone.
    sqlite3_close(handle);
    return error;
}

// Copies of the current-format papers in turn, each with its own id, name, audio names (the
// source's lengths) and recordings' questions, joined to its new recordings by section and place.
const char kCopyCurrent[] =
    "insert into xpaper(id, name) select newid, '新题型模拟卷 ' || printf('%02d', newid) from cgrown order "
    "by newid;"
    "insert into xrecording(paper, section, seq, title, audio, transcript, firstq)"
    " select g.newid, section, seq, title, printf('x%02d', g.newid) || substr(audio, 4), transcript, firstq"
    " from xrecording r join cgrown g on r.paper = g.src order by g.newid, r.id;"
    "insert into xquestion(recording, number, question, optiona, optionb, optionc, optiond, answer, type,"
    " analysis)"
    " select n.id, q.number, q.question, q.optiona, q.optionb, q.optionc, q.optiond, q.answer, q.type, "
    "q.analysis"
    " from xquestion q join xrecording o on q.recording = o.id join cgrown g on o.paper = g.src"
    " join xrecording n on n.paper = g.newid and n.section = o.section and n.seq = o.seq"
    " order by n.id, q.number;"
    "insert into mp3(filename, seconds)"
    " select printf('x%02d', g.newid) || substr(filename, 4), seconds from mp3 join cgrown g"
    " on substr(filename, 1, 3) = printf('x%02d', g.src) where filename glob 'x[0-9][0-9][ABC][0-9]';";

// Works on the file itself, so a caller that needs the original must copy it first. The whole
// growth is one transaction: an error before the commit leaves the papers as they were.
std::string growCurrent(const std::string& dbPath, int papers) {
    sqlite3* handle = nullptr;
    if (sqlite3_open(dbPath.c_str(), &handle) != SQLITE_OK) {
        std::string error = sqlite3_errmsg(handle);
        sqlite3_close(handle);
        return error;
    }
    std::string error = run(handle, "begin; create temp table cgrown(newid integer, src integer);");
    std::vector<int> sources;
    sqlite3_stmt* stmt = nullptr;
    if (error.empty() &&
        sqlite3_prepare_v2(handle, "select id from xpaper order by id", -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW) sources.push_back(sqlite3_column_int(stmt, 0));
    }
    sqlite3_finalize(stmt);
    if (error.empty() && sources.empty()) error = "the database holds no current-format paper";
    // The query sorts ids upwards, so back() is the greatest and the new ids cannot meet an old
    // one. The guard is needed because back() on an empty vector is undefined.
    const int first = sources.empty() ? 0 : sources.back() + 1;
    // With papers 1 and 2 grown to 5, first is 3 and the pairs are 3 from 1, 4 from 2 and 5 from
    // 1.
    for (int n = 0; error.empty() && n + static_cast<int>(sources.size()) < papers; ++n)
        error = run(handle, "insert into cgrown values(" + std::to_string(first + n) + "," +
                                std::to_string(sources[static_cast<size_t>(n) % sources.size()]) + ");");
    // The script adds recordings before questions, since each copied question looks up the id its
    // new recording was given.
    if (error.empty()) error = run(handle, kCopyCurrent);
    if (error.empty()) error = run(handle, "commit;");
    sqlite3_close(handle);
    return error;
}

}  // namespace bankdb
