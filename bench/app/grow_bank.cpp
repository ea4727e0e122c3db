// Grows a question bank for the process-level benchmarks (tools/bench.sh): the packaged assets of
// ASSETS_DIR with a database of PAPERS papers, and as many of today's format, in OUT_DIR.
// usage: grow_bank ASSETS_DIR OUT_DIR PAPERS
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bank/GrownBank.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s ASSETS_DIR OUT_DIR PAPERS\n", argv[0]);
        return 2;
    }
    std::string error = bankdb::grow(argv[1], argv[2], atoi(argv[3]));
    if (error.empty()) error = bankdb::growCurrent(std::string(argv[2]) + "/english.sqlite", atoi(argv[3]));
    if (!error.empty()) {
        fprintf(stderr, "grow_bank: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
