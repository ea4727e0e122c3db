/*
 * Reads the whole question type table into a map keyed by paper, section, number and question.
 */
#include "bank/QuestionTypes.h"

#include "bank/BankQuery.h"

std::map<QuestionTypes::Key, std::string> QuestionTypes::load() {
    DbClass::Table table;
    DbClass::initDB(BankQuery::kDatabase);
    int code = DbClass::selectTableBound("select paper, section, number, question, type from question_types",
                                         {}, table);
    DbClass::closeDB();
    std::map<Key, std::string> types;
    // A failed select gives an empty map.
    if (code != 0) return types;
    for (const DbClass::Row& row : table) {
        std::string section = BankQuery::text(row, 1);
        // An empty section is filed under 'A', and for a repeated key the later row wins.
        types[{BankQuery::integer(row, 0), section.empty() ? 'A' : section[0], BankQuery::integer(row, 2),
               BankQuery::integer(row, 3)}] = BankQuery::text(row, 4);
    }
    return types;
}
