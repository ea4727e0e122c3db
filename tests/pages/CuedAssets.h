// The build's assets with a copy of the question database in which chosen listening files have cues
// (those the build recorded, or eight written here when it recorded none) and others have none.
#pragma once
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cued {

inline bool exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Sentence k of a file given cues here: "Sentence number k+1 of the talk.", from 0.4 + 9k s to
// 8.4 + 9k s, speakers M, W, M, W, M, W, N, N.
inline std::string makeAssets(const std::string& label, const std::vector<std::string>& cuedAudio,
                              const std::vector<std::string>& uncuedAudio) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("quorvel-cued-" + label + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(QUORVEL_ASSETS_DIR))
        if (entry.path().filename() != "english.sqlite")
            fs::create_symlink(entry.path(), dir / entry.path().filename());
    fs::copy_file(fs::path(QUORVEL_ASSETS_DIR) / "english.sqlite", dir / "english.sqlite");
    sqlite3* db = nullptr;
    sqlite3_open((dir / "english.sqlite").c_str(), &db);
    exec(db,
         "create table if not exists cues(audio text not null, seq integer not null, start_ms integer not "
         "null,"
         " end_ms integer not null, speaker text not null, text text not null)");
    for (const std::string& audio : uncuedAudio) exec(db, "delete from cues where audio='" + audio + "'");
    for (const std::string& audio : cuedAudio) {
        sqlite3_stmt* count = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from cues where audio=?", -1, &count, nullptr);
        sqlite3_bind_text(count, 1, audio.c_str(), -1, SQLITE_TRANSIENT);
        bool has = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) > 0;
        sqlite3_finalize(count);
        for (int k = 0; !has && k < 8; ++k)
            exec(db, "insert into cues values('" + audio + "'," + std::to_string(k) + "," +
                         std::to_string(400 + 9000 * k) + "," + std::to_string(8400 + 9000 * k) + ",'" +
                         "MWMWMWNN"[k] + "','Sentence number " + std::to_string(k + 1) + " of the talk.')");
    }
    sqlite3_close(db);
    return dir.string();
}

}  // namespace cued
