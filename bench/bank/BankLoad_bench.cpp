// Loading every section of all ten papers from a full-size database, once as the frames do it
// (a connection per query) and once with the same selects on one open connection: the ratio is
// what opening and closing per query costs.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/BankDbBuilder.h"
#include "bank/BankQuery.h"
#include "bank/DbClass.h"
#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "bank/TestSet.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace {
// The inserts in paperSql and the selects in paperSelects both count on these, so rows and queries
// stay matched. One paper gets 5 + 2 + 6 + 1 + 5 = 19 rows of content and 5 + 2 + 1 = 8 rows in
// mp3.
constexpr int kAItems = 5, kBConvs = 2, kBQuestions = 3, kCBlanks = 5;
// At namespace scope because the exit handler in ensureDatabase captures nothing and still has to
// find the directory.
std::string g_root;

// About the lengths the content guide asks for: English turns, Chinese analyses.
std::string words(int count, const char* word) {
    std::string out;
    for (int i = 0; i < count; ++i) out += (i ? " " : "") + std::string(word);
    return out;
}
// Speakers alternate from M, so turns(3, 12) runs M, W, M. The separator is a backslash and the
// letter n, two characters that SQLite stores as they are, not a line break.
std::string turns(int count, int wordsPerTurn) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += (i ? "\\n" : "") + std::string(i % 2 ? "W: " : "M: ") + words(wordsPerTurn, "well");
    return out;
}
// Counts characters, not bytes: in UTF-8 each one takes three, so chinese(120) adds 360 bytes to
// the row.
std::string chinese(int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "析";
    return out;
}

std::string paperSql(int id) {
    std::string sql;
    char row[64];
    // Doubles no apostrophes, so it holds only for text without any, as all the filler here is.
    auto quote = [](const std::string& s) { return "'" + s + "'"; };
    // Four quoted values with commas between them and none at either end; each insert adds its own
    // comma before the answer.
    auto options = [&] {
        return quote(words(6, "option")) + "," + quote(words(7, "choice")) + "," + quote(words(5, "answer")) +
               "," + quote(words(8, "maybe"));
    };
    auto mp3 = [&](const std::string& name, int seconds) {
        sql += "insert into mp3 (filename, seconds) values ('" + name + "'," + std::to_string(seconds) + ");";
    };
    for (int n = 1; n <= kAItems; ++n) {
        snprintf(row, sizeof row, "%d,", id);
        sql +=
            "insert into zarnik (testset,optiona,optionb,optionc,optiond,answer,transcript,analysis,audioset,"
            "audiono,itemno) values (" +
            std::string(row) + options() + ",2," + quote(turns(3, 12) + "\\nQ: " + words(8, "what")) + "," +
            quote(chinese(120)) + "," + std::to_string(id) + "," + std::to_string(n) + "," +
            std::to_string(n) + ");";
        // The audio name is the paper's id, a letter and a number: for id 201306, 201306a1 here,
        // 201306B2 for the second conversation and 201306C, with no number, for the passage.
        snprintf(row, sizeof row, "%da%d", id, n);
        mp3(row, 30);
    }
    for (int s = 1; s <= kBConvs; ++s) {
        // The analysis has three parts, written out by hand to go with kBQuestions = 3; changing
        // that constant does not change them.
        sql += "insert into zarnikSectionB_origin (audioset,setid,transcript,analysis,testsetid) values (" +
               std::to_string(id) + "," + std::to_string(s) + "," + quote(turns(12, 14)) + "," +
               quote(chinese(100) + "\\n" + chinese(100) + "\\n" + chinese(100)) + "," + std::to_string(id) +
               ");";
        // originid carries the question's number within its conversation, the key the select for
        // that conversation sorts by.
        for (int q = 1; q <= kBQuestions; ++q)
            sql +=
                "insert into zarnikSectionB "
                "(testsetid,optiona,optionb,optionc,optiond,answer,setid,originid) "
                "values (" +
                std::to_string(id) + "," + options() + ",3," + std::to_string(s) + "," + std::to_string(q) +
                ");";
        snprintf(row, sizeof row, "%dB%d", id, s);
        mp3(row, 150);
    }
    sql += "insert into zarnikSectionC_origin (audioset,transcript,analysis,testsetid) values (" +
           std::to_string(id) + "," + quote(words(220, "passage")) + "," + quote(chinese(300)) + "," +
           std::to_string(id) + ");";
    // Odd blanks get '#' as altanswer and even ones 'words', so of five blanks three have the
    // first and two the second.
    for (int b = 1; b <= kCBlanks; ++b)
        sql += "insert into zarnikSectionC (testsetid,blanktext,answer,altanswer,originid) values (" +
               std::to_string(id) + "," + quote(words(12, "sentence") + " _____ " + words(6, "end")) +
               ",'word'," + quote(b % 2 ? "#" : "words") + "," + std::to_string(b) + ");";
    snprintf(row, sizeof row, "%dC", id);
    mp3(row, 180);
    return sql;
}

// The selects the loaders run for one paper, in their order.
std::vector<std::string> paperSelects(int id) {
    // The buffer is reused for each select, since push_back makes a string of its own from it.
    // With two conversations a paper yields six selects.
    char sql[160];
    std::vector<std::string> out;
    snprintf(sql, sizeof sql, "select * from zarnik where testset=%d", id);
    out.push_back(sql);
    snprintf(sql, sizeof sql, "select * from zarnikSectionB_origin where testsetid=%d order by setid asc",
             id);
    out.push_back(sql);
    for (int s = 1; s <= kBConvs; ++s) {
        snprintf(sql, sizeof sql,
                 "select * from zarnikSectionB where testsetid=%d and setid=%d order by originid asc", id, s);
        out.push_back(sql);
    }
    snprintf(sql, sizeof sql, "select * from zarnikSectionC_origin where testsetid=%d", id);
    out.push_back(sql);
    snprintf(sql, sizeof sql, "select * from zarnikSectionC where testsetid=%d order by originid asc", id);
    out.push_back(sql);
    return out;
}

// One full database and its working copy for the whole run.
void ensureDatabase() {
    // The library may call a benchmark function several times while it settles the iteration
    // count, and both loading benchmarks share the data, so only the first call builds. A failed
    // build aborts, so no later call finds it half done.
    static bool ready = false;
    if (ready) return;
    ready = true;
    stage::logsink::setQuiet(true);
    // A writable array, because mkdtemp puts the final name over the X's in place.
    char pattern[] = "/tmp/bank-bench-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    g_root = pattern;
    const std::string& root = g_root;
    std::filesystem::create_directories(root + "/assets");
    std::string sql;
    for (int i = 0; i < TestSet::getTestSetNum(); ++i) sql += paperSql(TestSet::getTests()[i].id);
    std::string error = bankdb::build(root + "/assets/english.sqlite", sql, 1);
    if (!error.empty()) {
        fprintf(stderr, "cannot build the benchmark database: %s\n", error.c_str());
        abort();
    }
    stage::FileUtils::getInstance()->setAssetsDir(root + "/assets");
    stage::FileUtils::getInstance()->setWritablePath(root + "/data");
    // Opened and closed once here, after both paths are set, so that making the working copy falls
    // outside the timed loops.
    DbClass::initDB(BankQuery::kDatabase);
    DbClass::closeDB();
    atexit([] {
        // The error_code overload reports failure without throwing; an exception leaving an exit
        // handler would end the process through std::terminate.
        std::error_code ignored;
        std::filesystem::remove_all(g_root, ignored);
    });
}

void BM_LoadAllPapersConnectionPerQuery(benchmark::State& state) {
    ensureDatabase();
    size_t items = 0;
    for (auto _ : state) {
        for (int i = 0; i < TestSet::getTestSetNum(); ++i) {
            // The three results die at the end of each turn, so freeing them is timed along with
            // loading.
            int id = TestSet::getTests()[i].id;
            auto a = ModeA_ques::getQuesBySet(id);
            auto b = ModeB_ques::getQuesBySet(id);
            auto c = ModeC_ques::getQuesBySet(id);
            items += a.size() + b.size() + c->blankTexts.size();
            benchmark::DoNotOptimize(c.get());
        }
    }
    // kAvgIterations divides the running sum by the iterations, which gives the records of one
    // pass over the papers.
    state.counters["records"] =
        benchmark::Counter(static_cast<double>(items), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LoadAllPapersConnectionPerQuery)->Unit(benchmark::kMillisecond);

void BM_SameSelectsOneConnection(benchmark::State& state) {
    ensureDatabase();
    // The SQL text is put together before the loop, so formatting it is not timed.
    std::vector<std::string> selects;
    for (int i = 0; i < TestSet::getTestSetNum(); ++i)
        for (std::string& s : paperSelects(TestSet::getTests()[i].id)) selects.push_back(std::move(s));
    for (auto _ : state) {
        // Opening and closing stay inside the timing, once for the whole batch: with ten papers,
        // one connection serves 60 selects.
        DbClass::initDB(BankQuery::kDatabase);
        size_t rows = 0;
        for (const std::string& sql : selects) {
            // A new table for each select, so rows counts that select's result alone and its
            // release is timed too.
            DbClass::Table table;
            DbClass::selectTable(sql, table);
            rows += table.size();
        }
        DbClass::closeDB();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["queries"] = static_cast<double>(selects.size());
}
BENCHMARK(BM_SameSelectsOneConnection)->Unit(benchmark::kMillisecond);

void BM_AudioSeconds(benchmark::State& state) {
    ensureDatabase();
    // The name matches a row only if 201306 is among the test set ids; paperSql then stores it
    // with 150 seconds.
    for (auto _ : state) benchmark::DoNotOptimize(BankQuery::audioSeconds("201306B2"));
}
BENCHMARK(BM_AudioSeconds)->Unit(benchmark::kMicrosecond);

}  // namespace
