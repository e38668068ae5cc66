#pragma once
// The R reference values of data/survival_reference.txt (made by
// data/make_survival_reference.R): numbers by key, and the report lines the
// matching rules give.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "numeric/fixture_reader.h"
#include "numeric/missing_value.h"
#include "stats/cox_fit.h"

inline const std::map<std::string, Series>& SurvivalReference()
{
    static const std::map<std::string, Series> ref = [] {
        std::map<std::string, Series> m;
        ForEachFixtureLine("survival_reference.txt", [&m](const std::string& key, std::istream& in, std::istream&) {
            if (key.find(".line") == std::string::npos)
                m[key] = ReadNumbers(in);
        });
        return m;
    }();
    return ref;
}

inline const Series& S(const std::string& key)
{
    static const Series none;
    const auto it = SurvivalReference().find(key);
    if (it == SurvivalReference().end()) {
        ADD_FAILURE() << "no reference " << key;
        return none;
    }
    return it->second;
}

// The text lines stored under a key (tab after the key, a trailing tab dropped).
inline std::vector<std::string> SurvivalLines(const std::string& key)
{
    std::vector<std::string> lines;
    std::ifstream file(std::string(ZELVOX_TEST_DATA) + "/survival_reference.txt");
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(key + "\t", 0) == 0) {
            std::string text = line.substr(key.size() + 1);
            if (!text.empty() && text.back() == '\t')
                text.pop_back();
            lines.push_back(text);
        }
    return lines;
}

inline ::testing::AssertionResult Near(double actual, double expected, double relative)
{
    if (std::fabs(actual - expected) <= relative * std::max(std::fabs(expected), 1e-300))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " differs from " << expected << " by "
                                         << (actual - expected) / expected << " relative";
}

// The report text without its line-break tags.
inline std::string WithoutBreaks(std::string html)
{
    for (std::size_t at = html.find("<br>"); at != std::string::npos; at = html.find("<br>", at))
        html.erase(at, 4);
    return html;
}

// The cells of every table row of a report, tags and line breaks left out.
inline std::vector<std::vector<std::string>> ReportRows(const std::string& html)
{
    std::vector<std::vector<std::string>> rows;
    for (std::size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at)) {
        const std::size_t end = html.find("</tr>", at);
        std::vector<std::string> cells;
        std::string cell;
        for (std::size_t i = at + 4; i < end; ++i) {
            if (html[i] == '<') {
                const std::size_t close = html.find('>', i);
                const std::string tag = html.substr(i + 1, close - i - 1);
                if (tag == "/td" || tag == "/th") {
                    cells.push_back(cell);
                    cell.clear();
                }
                i = close;
            } else if (html[i] != '\r' && html[i] != '\n' && html[i] != '\t') {
                cell += html[i];
            }
        }
        rows.push_back(cells);
        at = end;
    }
    return rows;
}

// The n-th row (0-based) whose first cell is key.
inline std::vector<std::string> ReportRow(const std::vector<std::vector<std::string>>& rows, const std::string& key,
                                          int n = 0)
{
    for (const auto& r : rows)
        if (!r.empty() && r[0] == key && n-- == 0)
            return r;
    ADD_FAILURE() << "no row " << key;
    return std::vector<std::string>(16);
}

// The complete rows of the reference Cox data with the predictors picked by
// their keys, in the engine's row order.
inline CoxData CoxReferenceData(const std::vector<std::string>& predictors)
{
    const Series& time = S("cox.time");
    const Series& status = S("cox.status");
    const std::vector<std::string> all = {"x1", "x2", "x3", "g"};
    CoxData d;
    d.k = static_cast<int>(predictors.size());
    for (std::size_t i = 0; i < time.size(); ++i) {
        bool missing = IsMissing(time[i]) || IsMissing(status[i]);
        for (const std::string& a : all)
            missing = missing || IsMissing(S("cox." + a)[i]);
        if (missing)
            continue;
        d.time.push_back(time[i]);
        d.status.push_back(status[i]);
        for (const std::string& p : predictors)
            d.x.push_back(S("cox." + p)[i]);
        ++d.n;
    }
    d.names = predictors;
    DescribeCoxPredictors(d);
    OrderForCox(d);
    return d;
}
