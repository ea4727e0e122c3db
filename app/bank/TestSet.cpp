/*
 * Keeps the one shared list of papers that the getters read. It starts as the built-in ten;
 * loadRemembered may fill it from remembered ids, and while `loaded` is false the next getter runs
 * load, which asks the bank. Replacing `tests` invalidates pointers that getTests gave out
 * earlier.
 */
#include "bank/TestSet.h"

#include "bank/BankQuery.h"
#include "bank/WorkingCopy.h"
#include "base/Log.h"

namespace {

const int kShipped[] = {201406, 201312, 201306, 201212, 201206, 201112, 201106, 201012, 201006, 200912};

std::vector<TS> shipped() {
    std::vector<TS> papers;
    for (int id : kShipped) papers.push_back({id, TestSet::nameOf(id)});
    return papers;
}

}  // namespace

std::vector<TS> TestSet::tests = shipped();
bool TestSet::loaded = false;

void TestSet::load() {
    // Set before the query, so a bank that yields no paper is not queried again by each later
    // getter.
    loaded = true;
    // A paper is in the bank when any section of it is; newest first, as the exam dates run.
    DbClass::Table rows = BankQuery::select(
        "select testset from zarnik union select testsetid from zarnikSectionB_origin "
        "union select testsetid from zarnikSectionC_origin order by 1 desc");
    std::vector<TS> papers;
    for (const DbClass::Row& row : rows) {
        int id = BankQuery::integer(row, 0);
        std::string name = nameOf(id);
        if (name.empty()) {
            stage::log("题库: 试卷编号 %s 不是 年×100+月，已略过", BankQuery::text(row, 0).c_str());
            continue;
        }
        papers.push_back({id, name});
    }
    if (papers.empty()) {
        stage::log("题库: 数据库中没有试卷，使用内置的十套试卷目录");
        papers = shipped();
    } else if (!DbClass::isServingImage()) {
        // Reached only with papers read from the bank, so the built-in list is not remembered in
        // their place.
        std::vector<int> ids;
        for (const TS& paper : papers) ids.push_back(paper.id);
        WorkingCopy::rememberPapers(BankQuery::kDatabase, ids);
    }
    tests = std::move(papers);
}

void TestSet::loadRemembered() {
    // Both early returns below leave this false, so the next getter falls back to load.
    loaded = false;
    std::vector<int> ids;
    if (DbClass::isServingImage() || !WorkingCopy::rememberedPapers(BankQuery::kDatabase, ids)) return;
    std::vector<TS> papers;
    papers.reserve(ids.size());
    for (int id : ids)
        if (std::string name = nameOf(id); !name.empty()) papers.push_back({id, std::move(name)});
    if (papers.empty()) return;
    tests = std::move(papers);
    loaded = true;
}

void TestSet::ensureLoaded() {
    if (!loaded) load();
}

const TS* TestSet::getTests() {
    ensureLoaded();
    return tests.data();
}

int TestSet::getTestSetNum() {
    ensureLoaded();
    return static_cast<int>(tests.size());
}

TS TestSet::getTestNameById(int id) {
    ensureLoaded();
    for (const TS& paper : tests)
        if (paper.id == id) return paper;
    return TS{};
}

std::string TestSet::nameOf(int id) {
    int year = id / 100, month = id % 100;
    // 201413 has month 13 and gets an empty name, which both loaders take as the sign to skip the
    // id.
    if (year < 1000 || year > 9999 || month < 1 || month > 12) return std::string();
    // Digit by digit: a launch names every paper of the bank (10,000 in the large test banks), and
    // snprintf's parsing of its format was most of that.
    std::string name = "0000年00月";
    for (int i = 3; i >= 0; --i, year /= 10) name[i] = static_cast<char>('0' + year % 10);
    // Counted in bytes: four digits and 年, three bytes in UTF-8, put the month at 7 and 8. For
    // 201406 those become '0' and '6'.
    size_t at = 4 + sizeof("年") - 1;
    name[at] = static_cast<char>('0' + month / 10);
    name[at + 1] = static_cast<char>('0' + month % 10);
    return name;
}
