// The working copy's life cycle, statements and their log lines, and the closed connection.
#include "bank/DbClass.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "bank/BankDbBuilder.h"
#include "bank/BankFixture.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

namespace fs = std::filesystem;

namespace {
// Code 21 is SQLITE_MISUSE, which the statements report when they run without an open connection.
const char kMisuse[] = "查询数据库失败，错误码:21 ，错误原因:bad parameter or other API misuse";
const char kTwoRows[] =
    "insert into mp3 (filename, seconds) values ('201406a1', 41);"
    "insert into mp3 (filename, seconds) values ('201406a2', 38);";

class DbClassTest : public BankFixture {
protected:
    // selectTable() appends to the table it is given, so starting from an empty one returns just
    // this query's rows. A failed query also comes back empty and can be told apart only by its
    // log line.
    DbClass::Table query(const std::string& sql) {
        DbClass::Table table;
        DbClass::selectTable(sql, table);
        return table;
    }
    std::string openedLine() const { return "打开了数据库 " + workPath(); }
};

TEST_F(DbClassTest, FirstRunCopiesThePackageThenOpensTheCopy) {
    writePackage(kTwoRows);
    stage::LogCapture log;
    DbClass::initDB("english.sqlite");

    ASSERT_FALSE(fs::exists(workPath() + ".tmp"));
    ASSERT_TRUE(fs::exists(workPath()));
    auto size = fs::file_size(packagePath());
    EXPECT_EQ(fs::file_size(workPath()), size);
    // A first run logs three lines in this order: the start of the copy, the number of bytes
    // copied, and the path that was opened.
    std::vector<std::string> expected = {"正在拷贝english.sqlite数据库", std::to_string(size), openedLine()};
    EXPECT_EQ(log.lines(), expected);
    EXPECT_NE(pDB, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(query("select filename from mp3 order by id").size(), 2u);
}

TEST_F(DbClassTest, LaterRunsOpenTheExistingCopyWithoutCopying) {
    writePackage(kTwoRows);
    DbClass::initDB("english.sqlite");
    // The rebuilt file below gets build()'s default version 1, the same as the package, so the
    // version check finds no reason to copy over it. Its single row differs from the package's
    // two, which tells the files apart.
    DbClass::closeDB();
    // A change only the working copy has shows that it is the file opened.
    ASSERT_EQ(bankdb::build(workPath(), "insert into mp3 (filename, seconds) values ('only-here', 1)"), "");

    stage::LogCapture log;
    DbClass::initDB("english.sqlite");
    EXPECT_EQ(log.lines(), std::vector<std::string>{openedLine()});
    EXPECT_EQ(query("select filename from mp3"), DbClass::Table{{"only-here"}});
}

// Each way the package can fail to arrive; none may leave a working copy that later runs would use.
TEST_F(DbClassTest, UnreadablePackageLeavesNoWorkingCopyAndLaterRunsRecover) {
    struct Case {
        const char* name;
        void (*make)(const std::string& packagePath);
    };
    // The package is absent, present with no bytes, or present but not a regular file. All three
    // must end in the same log lines, with 0 as the number of bytes read.
    const Case cases[] = {
        {"missing", [](const std::string&) {}},
        {"empty file", [](const std::string& p) { std::ofstream{p}; }},
        {"directory", [](const std::string& p) { fs::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left a file or a directory under this name, and remove_all
        // clears either.
        fs::remove_all(packagePath());
        c.make(packagePath());
        stage::LogCapture log;
        DbClass::initDB("english.sqlite");
        // After the refused copy the open is still attempted and fails with 14, SQLITE_CANTOPEN,
        // because it does not create an empty database in place of the missing copy. The reason in
        // the fourth line is empty; the fifth line carries the text.
        std::vector<std::string> expected = {
            "正在拷贝english.sqlite数据库", "0", "读取安装包中的english.sqlite数据库失败，不建立工作副本",
            "打开数据库失败，错误码:14 ，错误原因:",
            "打开数据库" + workPath() + "失败的原因:unable to open database file"};
        EXPECT_EQ(log.lines(), expected);
        EXPECT_FALSE(fs::exists(workPath()));
        EXPECT_EQ(pDB, nullptr);

        log.clear();
        // With no connection the query adds no rows and logs the misuse line, so callers see an
        // empty result and not a crash.
        EXPECT_TRUE(query("select * from zarnik").empty());
        EXPECT_EQ(log.lines(), std::vector<std::string>{kMisuse});
        DbClass::closeDB();
    }
    fs::remove_all(packagePath());
    writePackage(kTwoRows);
    // Nothing of the failed runs may stand in the way here: once the package is readable, the next
    // call copies it as a first run would.
    DbClass::initDB("english.sqlite");
    EXPECT_EQ(query("select * from mp3").size(), 2u);
}

TEST_F(DbClassTest, FailedWriteLeavesNoWorkingCopy) {
    writePackage(kTwoRows);
    // The first case puts a directory where the temporary file should go, so creating the file
    // fails. The second puts a link to /dev/full there, which opens normally but refuses writes
    // with "No space left on device".
    const struct {
        const char* name;
        void (*make)(const std::string& tempPath);
        const char* linePrefix;
        const char* lineMiddle;
    } cases[] = {
        {"temporary file cannot be created", [](const std::string& t) { fs::create_directory(t); },
         "创建临时文件", "失败，错误原因:"},
        {"disk full", [](const std::string& t) { fs::create_symlink("/dev/full", t); }, "写入",
         "失败，错误原因:No space left on device，不建立工作副本"},
    };
    // The temporary name ends in the process id, so the test can work it out and occupy the path
    // beforehand. A change to the naming has to be made here too, or the obstacles would no longer
    // be hit.
    const std::string temp = workPath() + ".tmp-" + std::to_string(getpid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(temp);
        stage::LogCapture log;
        DbClass::initDB("english.sqlite");

        EXPECT_FALSE(fs::exists(workPath()));
        EXPECT_EQ(pDB, nullptr);
        // The five lines are the start of the copy, the size, the write failure and the two lines
        // of the failed open. The count is asserted first because the checks below index into
        // them.
        ASSERT_EQ(log.lines().size(), 5u);
        EXPECT_EQ(log.lines()[2].rfind(c.linePrefix + temp + c.lineMiddle, 0), 0u) << log.lines()[2];
        EXPECT_EQ(log.lines()[3], "打开数据库失败，错误码:14 ，错误原因:");
        EXPECT_EQ(log.lines()[4], "打开数据库" + workPath() + "失败的原因:unable to open database file");
        // For the link this removes the link itself and not the device it points to.
        fs::remove_all(temp);
    }
}

// The packaged version goes 7, 7, 8 while the row changes every time, so the row found afterwards
// tells which package the working copy came from: "old" after the second package, "new" after the
// third.
TEST_F(DbClassTest, WorkingCopyIsRefreshedWhenThePackagedVersionDiffers) {
    writePackage("insert into mp3 (filename, seconds) values ('old', 1)", 7);
    DbClass::initDB("english.sqlite");
    DbClass::closeDB();

    // Same version, other content: the version alone decides, so nothing is copied.
    writePackage("insert into mp3 (filename, seconds) values ('same-version', 1)", 7);
    stage::LogCapture log;
    DbClass::initDB("english.sqlite");
    EXPECT_EQ(log.lines(), std::vector<std::string>{openedLine()});
    EXPECT_EQ(query("select filename from mp3"), DbClass::Table{{"old"}});

    writePackage("insert into mp3 (filename, seconds) values ('new', 1)", 8);
    log.clear();
    DbClass::initDB("english.sqlite");
    // The size line comes between the copying line and the opening line, so the test checks the
    // first two lines and the last one without fixing the total.
    ASSERT_GE(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "工作副本" + workPath() + "的版本7与安装包的版本8不同，重新拷贝");
    EXPECT_EQ(log.lines()[1], "正在拷贝english.sqlite数据库");
    EXPECT_EQ(log.lines().back(), openedLine());
    EXPECT_EQ(query("select filename from mp3"), DbClass::Table{{"new"}});
    EXPECT_FALSE(fs::exists(workPath() + ".tmp"));
}

// An empty working copy reads as version -1, which differs from the package's 3 and leads to a
// fresh copy. The second half removes the package: with nothing to compare or copy, the existing
// working copy is still opened.
TEST_F(DbClassTest, EmptyWorkingCopyIsReplacedAndAnUnreadablePackageKeepsAGoodCopy) {
    writePackage(kTwoRows, 3);
    // What a failed first copy used to leave behind.
    std::ofstream{workPath()};
    stage::LogCapture log;
    DbClass::initDB("english.sqlite");
    EXPECT_EQ(log.lines().front(), "工作副本" + workPath() + "的版本-1与安装包的版本3不同，重新拷贝");
    EXPECT_EQ(query("select * from mp3").size(), 2u);
    DbClass::closeDB();

    fs::remove(packagePath());
    DbClass::initDB("english.sqlite");
    EXPECT_EQ(query("select * from mp3").size(), 2u);
}

TEST_F(DbClassTest, RowsArriveAsTextsInColumnOrderWithNullAsEmpty) {
    writePackage(
        "insert into zarnik values (5, 201406, 'A', NULL, 'C', 'D', 2, NULL, '析', 201406, 1, 3);"
        "insert into zarnik values (6, 200912, 'x', 'y', 'z', 'w', 4, 't', 'a', 200912, 1, 1)");
    DbClass::initDB("english.sqlite");
    // The table starts with a row of its own so that the test can see selectTable() append after
    // it and not clear it first.
    DbClass::Table table = {{"kept"}};
    stage::LogCapture log;
    DbClass::selectTable("select * from zarnik where testset=201406", table);
    DbClass::Table expected = {{"kept"},
                               {"5", "201406", "A", "", "C", "D", "2", "", "析", "201406", "1", "3"}};
    EXPECT_EQ(table, expected);

    // A query without matches is not an error: the table keeps its two rows and nothing is logged.
    DbClass::selectTable("select * from zarnik where testset=201401", table);
    EXPECT_EQ(table, expected);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(DbClassTest, MissingTablesAndHostileNames) {
    writePackage(kTwoRows);
    DbClass::initDB("english.sqlite");
    stage::LogCapture log;
    // The count is the number of rows in the table, here the two of kTwoRows, and a successful
    // count logs nothing.
    EXPECT_EQ(DbClass::getRowsCountByTable("mp3"), 2);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(DbClass::getRowsCountByTable("nosuch"), 0);
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"查询数据库失败，错误码:1 ，错误原因:no such table: nosuch"});
    // A name that carries a second statement counts as 0, and the last check of this test confirms
    // that mp3 is still there.
    EXPECT_EQ(DbClass::getRowsCountByTable("mp3; drop table mp3"), 0);

    EXPECT_TRUE(DbClass::tableIsExist("zarnik"));
    EXPECT_FALSE(DbClass::tableIsExist("nosuch"));
    // The quotes in this name do not widen the condition; it is looked up as a name that no table
    // has.
    EXPECT_FALSE(DbClass::tableIsExist("x' or '1'='1"));
    EXPECT_TRUE(DbClass::tableIsExist("mp3"));
}

TEST_F(DbClassTest, StatementsOnAClosedConnectionFailLogged) {
    writePackage(kTwoRows);
    DbClass::initDB("english.sqlite");
    DbClass::closeDB();
    EXPECT_EQ(pDB, nullptr);
    // Closing a second time, with pDB already null, has to be harmless, since tests and TearDown()
    // may close what is closed already.
    DbClass::closeDB();

    stage::LogCapture log;
    DbClass::Table table = {{"kept"}};
    DbClass::selectTable("select * from mp3", table);
    EXPECT_EQ(table, DbClass::Table{{"kept"}});
    // `result` is shared state that holds the code of the last call, so it must be read before
    // another statement runs.
    EXPECT_EQ(result, SQLITE_MISUSE);
    EXPECT_EQ(DbClass::getRowsCountByTable("mp3"), 0);
    EXPECT_FALSE(DbClass::tableIsExist("mp3"));
    DbClass::insertData("insert into mp3 (filename, seconds) values ('x', 1)");
    // One line for each of the four calls above, in call order. The two counting and checking
    // helpers report through the same query message as selectTable(), while insertData() has its
    // own wording.
    std::vector<std::string> expected = {
        kMisuse, kMisuse, kMisuse, "插入数据失败，错误码:21 ，错误原因:bad parameter or other API misuse"};
    EXPECT_EQ(log.lines(), expected);
}

TEST_F(DbClassTest, DocumentDatabaseAndStatementsWithoutCollector) {
    stage::LogCapture log;
    // Unlike initDB(), this needs no package: the file is created directly in the writable
    // directory when it does not exist.
    DbClass::initDocumentDB("notes.sqlite");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"打开了数据库 " + dataDir() + "notes.sqlite"});
    EXPECT_TRUE(fs::exists(dataDir() + "notes.sqlite"));

    struct Step {
        void (*run)(std::string);
        const char* sql;
        const char* line;
    };
    // The steps share one database and depend on their order: the second create fails because the
    // first succeeded, and the insert, update and delete need that table. Each kind of statement
    // runs once successfully and once with an SQLite error of code 1.
    const Step steps[] = {
        {DbClass::createTable, "create table t (a int)", "创建表成功！"},
        {DbClass::createTable, "create table t (a int)",
         "创建表失败，错误码:1 ，错误原因:table t already exists"},
        {DbClass::insertData, "insert into t values (1)", "插入数据成功"},
        {DbClass::insertData, "insert into u values (1)",
         "插入数据失败，错误码:1 ，错误原因:no such table: u"},
        {DbClass::updateData, "update t set a = 2", "更新数据成功"},
        {DbClass::updateData, "update t set b = 2", "更新数据失败，错误码:1 ，错误原因:no such column: b"},
        {DbClass::deleteData, "delete from t", "删除数据成功"},
        {DbClass::deleteData, "delete from", "删除数据失败，错误码:1 ，错误原因:incomplete input"},
    };
    for (const Step& s : steps) {
        // Clearing before each step lets the check demand exactly one line for it.
        log.clear();
        s.run(s.sql);
        EXPECT_EQ(log.lines(), std::vector<std::string>{s.line}) << s.sql;
    }
}

}  // namespace

namespace {
// Ways a working copy of the same version as the package is found broken.
struct Damage {
    const char* name;
    std::function<void(const std::string& work)> apply;
};

// Opening for both reading and writing keeps the file's length and its other bytes; output mode
// alone would truncate it. The bytes written vary with i: 11, 48, 85 and so on, and the eighth,
// 270, is cut to 14 in an eight-bit char.
void overwrite(const std::string& path, std::streamoff at, int bytes) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(at);
    for (int i = 0; i < bytes; ++i) f.put(static_cast<char>(i * 37 + 11));
}

// Uses a connection of its own, so pDB and `result` stay as they were. Its statements do not
// change user_version, so the altered copy still carries the package's version.
void exec(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
}  // namespace

// The emptied and the dropped table leave a valid SQLite file, so the check has to look at the
// contents as well as at the file structure. A directory in the copy's place, even one that is not
// empty, must be replaced too.
TEST_F(DbClassTest, ADamagedWorkingCopyIsCopiedAgainOnceAndItsRowsComeBack) {
    const Damage damages[] = {
        {"truncated", [](const std::string& w) { fs::resize_file(w, fs::file_size(w) / 2); }},
        {"bit rot", [](const std::string& w) { overwrite(w, 4096, 64); }},
        {"emptied table", [](const std::string& w) { exec(w, "delete from mp3"); }},
        {"dropped table", [](const std::string& w) { exec(w, "drop table zarnik"); }},
        {"a directory",
         [](const std::string& w) {
             fs::remove(w);
             fs::create_directories(w + "/inside");
         }},
    };
    for (const Damage& damage : damages) {
        install(kTwoRows, 5);
        DbClass::closeDB();
        damage.apply(workPath());
        stage::LogCapture log;
        // This call has to notice the damage and copy the package again; the second initDB() below
        // has to accept the repaired copy as it is.
        DbClass::initDB("english.sqlite");
        EXPECT_EQ(query("select * from mp3").size(), 2u) << damage.name;
        DbClass::closeDB();
        DbClass::initDB("english.sqlite");
        EXPECT_EQ(query("select * from mp3").size(), 2u) << damage.name;
        int reports = 0, copies = 0;
        for (const std::string& line : log.lines()) {
            // Each comparison adds 1 when it holds. The log covers both initDB() calls, so a total
            // of 1 means that the second neither reported damage nor copied again.
            reports += line.rfind("工作副本" + workPath() + "已损坏", 0) == 0;
            copies += line == "正在拷贝english.sqlite数据库";
        }
        EXPECT_EQ(reports, 1) << damage.name;
        EXPECT_EQ(copies, 1) << damage.name;
        DbClass::closeDB();
        fs::remove_all(workPath());
        // Clears whatever else the repair left in the directory, so the next kind of damage starts
        // from a first run and its counts are its own.
        for (const auto& entry : fs::directory_iterator(dataDir())) fs::remove_all(entry.path());
    }
}

// An image served from memory answers every query on one connection, never touches the working
// copy, and a damaged image fails its queries like a damaged file, with the usual lines.
TEST_F(DbClassTest, AServedImageAnswersQueriesWithoutFiles) {
    writePackage(kTwoRows);
    std::ifstream in(packagePath(), std::ios::binary);
    // The extra parentheses around the first argument keep the line from being parsed as a
    // function declaration.
    std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The damaged cases below take the first 100 bytes, so the image has to be longer than that
    // for the cut to lose anything.
    ASSERT_GT(image.size(), 100u);

    ASSERT_TRUE(DbClass::serveImage(image.data(), image.size()));
    sqlite3* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        DbClass::initDB("english.sqlite");
        if (i == 0) first = pDB;
        // closeDB() sets pDB to null, yet the next initDB() brings back the same handle, so while
        // an image is served closing only lets go of the pointer.
        EXPECT_EQ(pDB, first) << "one connection for every query";
        EXPECT_EQ(query("select filename from mp3 order by id"),
                  (DbClass::Table{{"201406a1"}, {"201406a2"}}));
        DbClass::closeDB();
        EXPECT_EQ(pDB, nullptr);
    }
    EXPECT_FALSE(fs::exists(workPath())) << "no working copy is made";

    struct Damaged {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    // An SQLite file begins with a 100-byte header, so this image looks like a database at first
    // but has no schema or rows behind it.
    std::vector<unsigned char> cut(image.begin(), image.begin() + 100);
    std::vector<unsigned char> noise(image.size(), 0x5a);
    const Damaged cases[] = {{"empty", {}}, {"header only", cut}, {"not a database", noise}};
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        // Even an empty or meaningless image is accepted here; the damage shows only when a query
        // runs.
        ASSERT_TRUE(DbClass::serveImage(c.bytes.data(), c.bytes.size()));
        stage::LogCapture log;
        DbClass::initDB("english.sqlite");
        EXPECT_TRUE(query("select * from mp3").empty());
        DbClass::closeDB();
        // One line comes from initDB() and one from the failed query. Only the start of the second
        // is compared, because the error code depends on the kind of damage.
        ASSERT_EQ(log.lines().size(), 2u);
        EXPECT_EQ(log.lines()[1].rfind("查询数据库失败，错误码:", 0), 0u) << log.lines()[1];
    }
    // Serving has to end first, or initDB() would go on using the last damaged image. The package
    // is still in place and no copy was made before, so the call below behaves as a first run.
    DbClass::stopServingImage();
    DbClass::initDB("english.sqlite");
    EXPECT_EQ(query("select * from mp3").size(), 2u) << "back to the working copy";
    EXPECT_TRUE(fs::exists(workPath()));
}
