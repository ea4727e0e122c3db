// How every reader of question data runs a query (open "english.sqlite", one select, close), and
// how it reads the texts of a result row by column position.
#pragma once
#include <string>

#include "bank/DbClass.h"

class BankQuery {
public:
    static const char kDatabase[];

    // printf-style SQL; only for integers: text never goes into SQL this way.
    static DbClass::Table select(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Length of the listening file `name` (without extension) in whole seconds, from table `mp3`;
    // 0 when the table has no row for it.
    static int audioSeconds(const std::string& name);

    // The text at `column`, or "" when the row is shorter.
    static std::string text(const DbClass::Row& row, size_t column);
    // The same with each stored backslash-n turned back into a line break.
    static std::string textWithBreaks(const DbClass::Row& row, size_t column);
    // The decimal integer at `column`; 0 when the whole text is not one.
    static int integer(const DbClass::Row& row, size_t column);
    static int toInt(const std::string& text);
};
