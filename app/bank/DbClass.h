// The only gateway to SQLite: keeps a current working copy of the packaged question database in the
// writable directory, opens it, runs one statement, closes it. A connection lives for one query.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Declared, not included, so that readers of question data do not depend on SQLite's header.
struct sqlite3;

// One set for the whole process; every query uses them in turn on the main thread.
extern sqlite3* pDB;  // the open connection, or null when closed or never opened
extern char* errMsg;  // SQLite's text for the last failed execution (sqlite3_free-owned), or null
extern int result;    // SQLite's code for the last open or execution

class DbClass {
public:
    using Row = std::vector<std::string>;
    using Table = std::vector<Row>;

    // Serves every later initDB from `bytes`, the image of a database file (`size` 0: an empty
    // one), read in place, read only, on one connection that closeDB leaves open; no file is read
    // or written. The bytes must stay until stopServingImage or the next call, which replaces the
    // image. False, with the usual open-failure lines, when SQLite cannot take it. For the fuzz
    // targets and tests that feed the loaders databases by the thousand.
    static bool serveImage(const unsigned char* bytes, size_t size);
    // Back to the working copy.
    static void stopServingImage();
    static bool isServingImage();

    static void initDB(const char* db);
    static void initDocumentDB(const char* db);
    static void closeDB();

    // Appends one row of column texts per result row (NULL as ""); rows already in `table` stay.
    static void selectTable(std::string sql, Table& table);
    // The same, with `params` bound as texts to the statement's "?" placeholders in order, so a
    // caller-supplied name can never change the statement. Returns the SQLite code (0 = success).
    static int selectTableBound(const std::string& sql, const std::vector<std::string>& params, Table& table);
    static int getRowsCountByTable(const char* tableName);
    static bool tableIsExist(const char* tableName);

    static void createTable(std::string sql);
    static void insertData(std::string sql);
    static void deleteData(std::string sql);
    static void updateData(std::string sql);

    static int select_callback(void* para, int columnCount, char** values, char** columnNames);
    static int getCount_callback(void* para, int columnCount, char** values, char** columnNames);
};
