/*
 * Keeps a local calendar day that can be moved, and converts between day numbers and dates. The
 * shared state is gOffset, the days added to the device's date: setToday, shift and reset change
 * it and today reads it. dayOf and dateOf are inverses, which parseDate uses to recognise
 * impossible dates.
 */
#include "base/Calendar.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace stage::calendar {
namespace {

std::atomic<int64_t> gOffset{0};

int64_t localToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Without a local time the UTC day has to do.
    if (!localtime_r(&now, &local)) return now / 86400;
    return dayOf(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

}  // namespace

// Howard Hinnant's days-from-civil, for the proleptic Gregorian calendar.
int64_t dayOf(int year, int month, int dayOfMonth) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    const int64_t y = year - (month <= 2 ? 1 : 0);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + dayOfMonth - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01, era is 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is 0.
    return era * 146097 + doe - 719468;
}

void dateOf(int64_t day, int& year, int& month, int& dayOfMonth) {
    const int64_t z = day + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    dayOfMonth = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

int64_t today() {
    return localToday() + gOffset.load();
}

void setToday(int64_t day) {
    gOffset = day - localToday();
}

void shift(int64_t days) {
    gOffset += days;
}

void reset() {
    gOffset = 0;
}

bool parseDate(const std::string& text, int64_t& day) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The %c converts only if something is left over: "2026-03-1x" has ten characters but yields 4
    // and is refused.
    if (text.size() != 10 || std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return false;
    if (y < 1970 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    int64_t candidate = dayOf(y, m, d);
    int yy, mm, dd;
    dateOf(candidate, yy, mm, dd);
    if (yy != y || mm != m || dd != d) return false;  // 2026-02-30 and the like
    day = candidate;
    return true;
}

std::string formatDate(int64_t day) {
    int y, m, d;
    dateOf(day, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

}  // namespace stage::calendar
