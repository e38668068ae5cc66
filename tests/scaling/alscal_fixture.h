#pragma once
// Runs of the scaling engine for the tests: a record with the options the
// callers use, the report read back, the R reference values by key.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scaling/alscal/alscal.h"
#include "support/test_support.h"

namespace alscal_test {

inline const std::map<std::string, std::vector<double>>& Reference()
{
    static const std::map<std::string, std::vector<double>> ref = [] {
        std::map<std::string, std::vector<double>> m;
        std::ifstream in(std::string(ZELVOX_TEST_DATA) + "/alscal_reference.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string key;
            s >> key;
            double v;
            while (s >> v)
                m[key].push_back(v);
        }
        return m;
    }();
    return ref;
}

inline const std::vector<double>& Ref(const std::string& key)
{
    static const std::vector<double> none;
    const auto it = Reference().find(key);
    if (it == Reference().end()) {
        ADD_FAILURE() << "no reference " << key;
        return none;
    }
    return it->second;
}

// The record of the "MDS" template: ratio, symmetric dissimilarities, two
// dimensions, 500 iterations.
inline AlscalParams TemplateRecord(int n)
{
    AlscalParams p{};
    p.NROW = n;
    p.NDTYP = 1;
    p.NPS = 1;
    p.NWC = 1;
    p.polynomialConstant = 1;
    p.NDIM = 2;
    p.NDMN = 2;
    p.NNC = 1;
    p.MAXIT = 500;
    p.INDATA = 1;
    p.INITX = 1;
    p.EPSI = 0.001f;
    p.STMIN = 0.005f;
    std::strcpy(p.title, "ALSCAL");
    return p;
}

// n x n + 1 matrix of the lower triangle of a symmetric matrix given row by
// row (d[(k - 1) n + j - 1] for row k, column j).
inline std::vector<float> LowerMatrix(int n, const std::vector<double>& d)
{
    std::vector<float> m(static_cast<std::size_t>(n) * n + 1, 0.0f);
    for (int j = 1; j <= n; ++j)
        for (int k = j + 1; k <= n; ++k)
            m[static_cast<std::size_t>(j) * n + k] = static_cast<float>(d[static_cast<std::size_t>(k - 1) * n + j - 1]);
    return m;
}

inline std::vector<double> PlanarDistances(const std::vector<double>& xy)
{
    const int n = static_cast<int>(xy.size() / 2);
    std::vector<double> d(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            d[static_cast<std::size_t>(i) * n + j] = std::hypot(xy[2 * i] - xy[2 * j], xy[2 * i + 1] - xy[2 * j + 1]);
    return d;
}

// Asymmetric dissimilarities of n points: the matrix holds every cell.
inline std::vector<float> AsymmetricMatrix(int n)
{
    std::vector<float> m(static_cast<std::size_t>(n) * n + n + 1, 0.0f);
    for (int j = 1; j <= n; ++j)
        for (int k = 1; k <= n; ++k)
            if (k != j)
                m[static_cast<std::size_t>(j) * n + k] =
                    static_cast<float>(std::hypot(j % 3 - k % 3, j / 3.0 - k / 3.0) * (1 + 0.1 * ((j * 3 + k) % 5)));
    return m;
}

class AlscalRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = testsupport::MakeTempFolder("alscal");
        SetAlscalReportFolder(folder_);
    }
    void TearDown() override { SetAlscalReportFolder(""); }

    // Runs the engine (asking poll, when given); the report's text
    // afterwards in report_.
    int Run(const std::vector<float>& matrix, const AlscalParams& p, const ProgressPoll& poll = {})
    {
        const int rc = Alscal(matrix.data(), matrix.size(), &p, poll);
        report_ = testsupport::ReadFileText(folder_ + "/ALSCAL.OUT");
        return rc;
    }

    // The lines of the report from the first one that starts with `heading`.
    std::vector<std::string> LinesFrom(const std::string& heading, int count) const
    {
        std::vector<std::string> lines;
        std::istringstream in(report_);
        std::string line;
        bool on = false;
        while (std::getline(in, line) && static_cast<int>(lines.size()) < count) {
            if (!on && line.rfind(heading, 0) == 0)
                on = true;
            if (on)
                lines.push_back(line);
        }
        return lines;
    }

    // The values of the rows that follow a table heading: `rows` rows of
    // a number and `columns` values, after `skip` heading lines.
    std::vector<double> TableValues(const std::string& heading, int skip, int rows, int columns) const
    {
        std::vector<double> values;
        const auto lines = LinesFrom(heading, skip + rows + 1);
        for (int i = 0; i < rows && skip + 1 + i < static_cast<int>(lines.size()); ++i) {
            std::string line = lines[static_cast<std::size_t>(skip + 1 + i)];
            for (char& c : line)
                if (c == '#')
                    c = ' ';
            std::istringstream s(line);
            double number;
            s >> number;
            std::string word;
            if (line.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") != std::string::npos)
                s >> word;
            for (int k = 0; k < columns; ++k) {
                double v = std::nan("");
                s >> v;
                values.push_back(v);
            }
        }
        return values;
    }

    bool Contains(const std::string& text) const { return report_.find(text) != std::string::npos; }

    std::string folder_;
    std::string report_;
};

// Largest difference of two S x r configurations (row by row), each column
// compared with and without its sign turned.
inline double ConfigurationDifference(const std::vector<double>& a, const std::vector<double>& b, int rows, int r)
{
    if (a.size() != b.size() || static_cast<int>(a.size()) != rows * r)
        return 1e9;
    double worst = 0;
    for (int k = 0; k < r; ++k) {
        double same = 0, turned = 0;
        for (int i = 0; i < rows; ++i) {
            same = std::max(same, std::fabs(a[static_cast<std::size_t>(i * r + k)] - b[static_cast<std::size_t>(i * r + k)]));
            turned = std::max(turned, std::fabs(a[static_cast<std::size_t>(i * r + k)] + b[static_cast<std::size_t>(i * r + k)]));
        }
        worst = std::max(worst, std::min(same, turned));
    }
    return worst;
}

}  // namespace alscal_test
