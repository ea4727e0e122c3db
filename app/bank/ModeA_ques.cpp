/*
 * Loads a paper's Section A questions from one query, reading the columns by position, so the
 * table's column order matters here.
 */
#include "bank/ModeA_ques.h"

#include "bank/BankQuery.h"

std::vector<std::unique_ptr<ModeA_ques>> ModeA_ques::getQuesBySet(int testSet) {
    std::vector<std::unique_ptr<ModeA_ques>> list;
    for (const DbClass::Row& row : BankQuery::select("select * from zarnik where testset=%d", testSet)) {
        auto q = std::make_unique<ModeA_ques>();
        // The options fill columns 2 to 5, A first, which is why the answer follows at 6.
        for (size_t i = 0; i < q->options.size(); ++i) q->options[i] = BankQuery::text(row, 2 + i);
        q->answer = BankQuery::integer(row, 6);
        q->transcript = BankQuery::textWithBreaks(row, 7);
        q->analysis = BankQuery::text(row, 8);
        q->audioSet = BankQuery::integer(row, 9);
        q->audioNo = BankQuery::integer(row, 10);
        list.push_back(std::move(q));
    }
    return list;
}
