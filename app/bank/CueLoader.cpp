#include "bank/CueLoader.h"

#include "bank/BankQuery.h"

std::vector<Cue> CueLoader::getCuesByAudio(const std::string& audio) {
    DbClass::Table table;
    DbClass::initDB(BankQuery::kDatabase);
    int code = DbClass::selectTableBound(
        "select seq, start_ms, end_ms, speaker, text from cues where audio=? order by seq", {audio}, table);
    DbClass::closeDB();
    std::vector<Cue> cues;
    // A bank built before the cues were recorded has no such table: the gateway has logged its
    // one failure line, and the item simply has no sentences to drill.
    if (code != 0) return cues;
    cues.reserve(table.size());
    for (const DbClass::Row& row : table) {
        Cue cue;
        cue.seq = BankQuery::integer(row, 0);
        cue.startMs = BankQuery::integer(row, 1);
        cue.endMs = BankQuery::integer(row, 2);
        cue.speaker = BankQuery::text(row, 3);
        cue.text = BankQuery::text(row, 4);
        cues.push_back(std::move(cue));
    }
    return cues;
}
