/*
 * Builds a paper's conversations with one query for the sets and then one more query per set for
 * its questions. The set's number links the two tables and also serves as the audio number.
 * Columns are read by position, so both tables must keep their column order.
 */
#include "bank/ModeB_ques.h"

#include "bank/BankQuery.h"
#include "base/Log.h"

std::vector<std::unique_ptr<ModeB_ques>> ModeB_ques::getQuesBySet(int testSet) {
    std::vector<std::unique_ptr<ModeB_ques>> list;
    DbClass::Table sets = BankQuery::select(
        "select * from zarnikSectionB_origin where testsetid=%d order by setid asc", testSet);
    stage::log("get %d set at %d", static_cast<int>(sets.size()), testSet);
    for (const DbClass::Row& set : sets) {
        auto conv = std::make_unique<ModeB_ques>();
        conv->setid = BankQuery::integer(set, 2);
        conv->audioNo = conv->setid;
        conv->audioSet = BankQuery::integer(set, 1);
        conv->transcript = BankQuery::textWithBreaks(set, 3);
        conv->analysis = BankQuery::textWithBreaks(set, 4);
        stage::log("present setid is %d", conv->setid);
        DbClass::Table questions = BankQuery::select(
            "select * from zarnikSectionB where testsetid=%d and setid=%d order by originid asc", testSet,
            conv->setid);
        stage::log("get %d records at %d-%d", static_cast<int>(questions.size()), testSet, conv->setid);
        // Options and answers grow together, so the same index in both means the same question; a
        // set without question rows is still returned, with both empty.
        for (const DbClass::Row& row : questions) {
            std::array<std::string, 4> options;
            for (size_t i = 0; i < options.size(); ++i) options[i] = BankQuery::text(row, 2 + i);
            conv->options.push_back(std::move(options));
            conv->answers.push_back(BankQuery::integer(row, 6));
        }
        list.push_back(std::move(conv));
    }
    return list;
}
