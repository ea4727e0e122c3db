// libFuzzer target over the question database: each input is the image of an english.sqlite file,
// served from memory on one connection; the loaders run for the first paper id it holds (the
// catalogue's first when it holds none), the audio length and cues of one of its items are looked
// up, and what the loaders return is checked.
// Nothing is drawn and no file is touched.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzStage.h"  // fail
#include "SqliteHeap.h"
#include "bank/BankQuery.h"
#include "bank/CueLoader.h"
#include "bank/DbClass.h"
#include "bank/ModeA_ques.h"
#include "bank/ModeB_ques.h"
#include "bank/ModeC_ques.h"
#include "bank/TestSet.h"
#include "base/Log.h"

namespace {

void check(bool ok, const char* what) {
    if (!ok) fuzzing::fail("bank", what);
}

// The first paper id the input's tables hold, as the loaders' queries would match it (every
// paper goes through the same code); the catalogue's first when the file holds none.
int paperIn() {
    const char* const queries[] = {
        "select testset from zarnik limit 1",
        "select testsetid from zarnikSectionB_origin limit 1",
        "select testsetid from zarnikSectionC limit 1",
    };
    for (const char* sql : queries) {
        DbClass::Table table = BankQuery::select("%s", sql);
        if (!table.empty()) return BankQuery::integer(table.front(), 0);
    }
    return TestSet::getTests()[0].id;
}

bool schemaReadable() {
    BankQuery::select("select 1 from sqlite_master limit 0");
    return result == 0;  // the code the query left
}

void loadPaper(int id) {
    // The audio-length and cue lookups are one query each whatever the name, so an input looks up
    // one name: its first Section A item's, else its first conversation's, else its passage's.
    std::string audio;
    for (const auto& q : ModeA_ques::getQuesBySet(id)) {
        check(q != nullptr, "a null Section A record");
        if (audio.empty()) audio = std::to_string(q->audioSet) + "a" + std::to_string(q->audioNo);
    }
    for (const auto& q : ModeB_ques::getQuesBySet(id)) {
        check(q != nullptr, "a null Section B record");
        check(q->answers.size() == q->options.size(), "Section B answers and option rows differ in number");
        check(q->audioNo == q->setid, "a Section B audio number is not its set number");
        if (audio.empty()) audio = std::to_string(q->audioSet) + "B" + std::to_string(q->audioNo);
    }
    std::unique_ptr<ModeC_ques> c = ModeC_ques::getQuesBySet(id);
    check(c != nullptr, "the Section C loader returned no record");
    check(c->blankTexts.size() == c->answers.size() && c->answers.size() == c->altAnswers.size(),
          "Section C blanks, answers and alternatives differ in number");
    if (audio.empty()) audio = std::to_string(c->audioSet) + "C";
    BankQuery::audioSeconds(audio);
    CueLoader::getCuesByAudio(audio);
}

}  // namespace

bool fuzzing::drawEveryInput = false;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        fuzzing::sqliteheap::install();
        stage::logsink::setQuiet(true);
        return true;
    }();
    (void)quiet;
    if (!DbClass::serveImage(data, size)) return 0;
    // Every query reads the schema before anything else. When it cannot be read, every later query
    // fails the same way, each reading it again, so one loader's failure stands for all of them.
    if (!schemaReadable()) {
        check(ModeA_ques::getQuesBySet(TestSet::getTests()[0].id).empty(),
              "Section A records from a database whose schema cannot be read");
        return 0;
    }
    loadPaper(paperIn());
    // The connection stays for the next input, which replaces its database; nothing reads the
    // bytes of this one after it returns.
    return 0;
}
