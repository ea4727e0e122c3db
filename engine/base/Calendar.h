// The device's local calendar day, as a day number (days since 1970-01-01 in local time), for what
// the student does from one day to the next. Tests and scripts may set the day it reads; the
// clock, the frames and the audio never read it.
#pragma once
#include <cstdint>
#include <string>

namespace stage::calendar {

// Today: the local date, moved by what was set.
int64_t today();
// From now on today() is `day` (its local date), until reset(); the days still run over midnight.
void setToday(int64_t day);
// Moves today() by `days` (negative: back).
void shift(int64_t days);
// The real local date again.
void reset();

// "YYYY-MM-DD" to a day number; false when it is not a date of the Gregorian calendar.
bool parseDate(const std::string& text, int64_t& day);
std::string formatDate(int64_t day);
// The civil date of a day number, and back.
void dateOf(int64_t day, int& year, int& month, int& dayOfMonth);
int64_t dayOf(int year, int month, int dayOfMonth);

}  // namespace stage::calendar
