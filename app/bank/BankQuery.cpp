/*
 * Runs one query per call against the question database and copies the whole result out before
 * closing, so callers hold plain strings and no connection. The column readers turn a short row or
 * a malformed number into an empty text or 0 instead of failing.
 */
#include "bank/BankQuery.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>

#include "bank/TextReplace.h"

const char BankQuery::kDatabase[] = "english.sqlite";

DbClass::Table BankQuery::select(const char* format, ...) {
    // The formatted statement must fit in 255 characters; vsnprintf cuts off the rest.
    char sql[256];
    va_list args;
    va_start(args, format);
    vsnprintf(sql, sizeof sql, format, args);
    va_end(args);
    DbClass::Table table;
    DbClass::initDB(kDatabase);
    DbClass::selectTable(sql, table);
    DbClass::closeDB();
    return table;
}

int BankQuery::audioSeconds(const std::string& name) {
    DbClass::Table table;
    DbClass::initDB(kDatabase);
    DbClass::selectTableBound("select * from mp3 where filename=?", {name}, table);
    DbClass::closeDB();
    return table.empty() ? 0 : integer(table.front(), 2);
}

std::string BankQuery::text(const DbClass::Row& row, size_t column) {
    return column < row.size() ? row[column] : std::string();
}

std::string BankQuery::textWithBreaks(const DbClass::Row& row, size_t column) {
    std::string value = text(row, column);
    replace_all_distinct(value, "\\n", "\n");
    return value;
}

int BankQuery::integer(const DbClass::Row& row, size_t column) {
    return column < row.size() ? toInt(row[column]) : 0;
}

int BankQuery::toInt(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus sign but not a plus sign; both read as a decimal integer.
    if (first != last && *first == '+' && last - first > 1 && first[1] != '-') ++first;
    int value = 0;
    auto [end, error] = std::from_chars(first, last, value, 10);
    // The whole text must be consumed: "+12" gives 12, while "12a", an empty text or a number too
    // big for int gives 0.
    return (error == std::errc() && end == last) ? value : 0;
}
