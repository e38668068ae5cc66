#pragma once
// Calendar record and day arithmetic used by the SPSS import and by the
// script's day differences.

#include <cstdint>

struct CalendarDate {
    double julianDay = 0.0;
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    double second = 0.0;
    double hoursWithFraction = 0.0;
    double minutesWithFraction = 0.0;
    std::int32_t dayOfWeek = 0;  // 0 = Sunday
    std::int32_t dayOfYear = 0;
};

// Fills every field from julianDay (Gregorian from day 2299161, Julian before).
void JulianToCalendar(CalendarDate& date);

// Running day count; differences of two counts are days in the Gregorian calendar.
long DayNumber(long year, long month, long day);

// DayNumber of the first date minus DayNumber of the second.
long DayDifference(long day1, long month1, long year1, long day2, long month2, long year2);
