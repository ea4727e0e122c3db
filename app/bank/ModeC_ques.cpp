/*
 * Assembles a paper's Section C passage from two independent queries, one for the text and one for
 * the blanks.
 */
#include "bank/ModeC_ques.h"

#include "bank/BankQuery.h"

std::unique_ptr<ModeC_ques> ModeC_ques::getQuesBySet(int testSet) {
    auto passage = std::make_unique<ModeC_ques>();
    DbClass::Table origin =
        BankQuery::select("select * from zarnikSectionC_origin where testsetid=%d", testSet);
    // Without a row the text fields keep their defaults, and the blanks below are still read.
    if (!origin.empty()) {
        const DbClass::Row& row = origin.front();
        passage->transcript = BankQuery::textWithBreaks(row, 2);
        passage->analysis = BankQuery::textWithBreaks(row, 3);
        passage->audioSet = BankQuery::integer(row, 1);
    }
    for (const DbClass::Row& row : BankQuery::select(
             "select * from zarnikSectionC where testsetid=%d order by originid asc", testSet)) {
        // The three lists grow by one per row, so one index addresses the same blank in each.
        passage->blankTexts.push_back(BankQuery::textWithBreaks(row, 2));
        passage->answers.push_back(BankQuery::textWithBreaks(row, 3));
        passage->altAnswers.push_back(BankQuery::textWithBreaks(row, 4));
    }
    return passage;
}
