// The keeper of the working copy of the packaged question database in the writable directory: makes
// it from the package, replaces it when the package's version differs, repairs it when damaged.
// DbClass, the gateway that runs the queries, asks it before every open.
#pragma once
#include <functional>
#include <string>
#include <vector>

class WorkingCopy {
public:
    // Makes sure `workPath` holds a current, sound copy of the package `db` (found at `packagedPath`).
    static void keepCurrent(const char* db, const std::string& packagedPath, const std::string& workPath);
    // Called once for a copy that could not be written (a full disk, a directory that cannot be
    // written), again only after one has been made since.
    static void setTroubleHandler(std::function<void()> handler);

    // The paper ids the working copy of `db` holds, remembered beside it so that a launch reads
    // neither the copy nor the package: true with `ids` while neither has changed since they were
    // remembered (their sizes and times, the copy's content version).
    static bool rememberedPapers(const char* db, std::vector<int>& ids);
    // Remembers `ids` as what the working copy of `db` holds now.
    static void rememberPapers(const char* db, const std::vector<int>& ids);
};
