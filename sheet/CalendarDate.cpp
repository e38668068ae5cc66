/*
 * Splits a Julian day number into date and clock fields by repeated truncation, and counts days
 * between two dates. JulianToCalendar reads only julianDay and overwrites the other fields;
 * DayDifference subtracts two DayNumber counts.
 */
#include "sheet/CalendarDate.h"

#include <cmath>

void JulianToCalendar(CalendarDate& date)
{
    const double jd = date.julianDay;
    // Julian days begin at noon, so the added half makes z change at midnight.
    const long z = static_cast<long>(jd + 0.5);
    const double f = jd + 0.5 - static_cast<double>(z) + 1e-10;
    long a = z;
    if (z >= 2299161) {
        const long alpha = static_cast<long>((static_cast<double>(z) - 1867216.25) / 36524.25);
        // Day 2451545 gives alpha 15, so a = z + 13, the Gregorian calendar's lead over the Julian
        // one by then.
        a = z + 1 + alpha - alpha / 4;
    }
    const long b = a + 1524;
    const long c = static_cast<long>((static_cast<double>(b) - 122.1) / 365.25);
    const long d = static_cast<long>(365.25 * static_cast<double>(c));
    const long e = static_cast<long>(static_cast<double>(b - d) / 30.6001);

    date.day = static_cast<std::int32_t>(b - d - static_cast<long>(30.6001 * static_cast<double>(e)));
    // e runs from 4 (March) to 15 (February), so 14 and 15 wrap to months 1 and 2.
    date.month = static_cast<std::int32_t>(e < 14 ? e - 1 : e - 13);
    date.year = static_cast<std::int32_t>(date.month > 2 ? c - 4716 : c - 4715);

    date.hoursWithFraction = 24.0 * f;
    date.hour = static_cast<std::int32_t>(date.hoursWithFraction);
    date.minutesWithFraction = 60.0 * (date.hoursWithFraction - date.hour);
    date.minute = static_cast<std::int32_t>(date.minutesWithFraction);
    date.second = 60.0 * (date.minutesWithFraction - date.minute);

    date.dayOfWeek = static_cast<std::int32_t>((z + 1) % 7);
    const long k = (date.year % 4 == 0) ? 1 : 2;
    date.dayOfYear = static_cast<std::int32_t>(275 * date.month / 9 - k * ((date.month + 9) / 12) + date.day - 30);
}

long DayNumber(long year, long month, long day)
{
    // Years counted from March end with the leap day: 29 February 2000 gives 730485, 1 March
    // 730486.
    long m = month - 3;
    long y = year;
    if (month < 3) {
        m = month + 9;
        y = year - 1;
    }
    return day + (306 * m + 5) / 10 + 1461 * y / 4 + y / 400 - y / 100;
}

long DayDifference(long day1, long month1, long year1, long day2, long month2, long year2)
{
    return DayNumber(year1, month1, day1) - DayNumber(year2, month2, day2);
}
