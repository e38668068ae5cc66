// The engine's eigenvector, Jacobi, inversion and monotone-regression
// routines against R's eigen, solve and isoreg.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scaling/alscal/alscal_numerics.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"
#include "tests/scaling/alscal_fixture.h"

using namespace alscal_test;

namespace {

std::vector<float> Floats(const std::vector<double>& v) { return std::vector<float>(v.begin(), v.end()); }

// Column k (from 0) of an n-row block equals the reference column up to sign.
void ExpectColumn(const float* v, const double* ref, int n, double tolerance, const char* what)
{
    double same = 0, turned = 0;
    for (int i = 0; i < n; ++i) {
        same = std::max(same, std::fabs(v[i] - ref[i]));
        turned = std::max(turned, std::fabs(v[i] + ref[i]));
    }
    EXPECT_LT(std::min(same, turned), tolerance) << what;
}

}  // namespace

TEST(AlscalRoutines, EigenVectorsMatchR)
{
    const int n = 6, e = 4;
    auto A = Floats(Ref("eigen.matrix"));
    std::vector<float> V(n * e), Y(n * e), W(n * e), M(e * e), lambda(e);
    AlscalEigenVectors(A.data(), V.data(), Y.data(), n, e, M.data(), W.data(), lambda.data(), 1, e);
    const auto& values = Ref("eigen.values");
    const auto& vectors = Ref("eigen.vectors");
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lambda[static_cast<std::size_t>(k)], values[static_cast<std::size_t>(k)], 1e-3) << k;
        ExpectColumn(V.data() + k * n, vectors.data() + k * n, n, 1e-3, "eigenvector");
    }
}

TEST(AlscalRoutines, EigenVectorsOfRankDeficientDataStayFinite)
{
    // Scalar products of three collinear points: rank 1, asked for 2 vectors.
    const std::vector<float> A = {1, 0, -1, 0, 0, 0, -1, 0, 1};
    std::vector<float> V(6), Y(6), W(6), M(4), lambda(2);
    AlscalEigenVectors(A.data(), V.data(), Y.data(), 3, 2, M.data(), W.data(), lambda.data(), 1, 2);
    for (float v : V)
        EXPECT_TRUE(std::isfinite(v));
    EXPECT_NEAR(lambda[0], 2.0f, 1e-5);
    EXPECT_NEAR(lambda[1], 0.0f, 1e-5);
    EXPECT_NEAR(std::fabs(V[0]), std::sqrt(0.5f), 1e-5);
}

TEST(AlscalRoutines, JacobiOrdersByMagnitude)
{
    // diag(1, 3, 2): 3, 2, 1 with the unit vectors reordered.
    std::vector<float> D = {1, 0, 0, 0, 3, 0, 0, 0, 2}, lambda(3);
    AlscalJacobi(D.data(), lambda.data(), 3, 3);
    EXPECT_EQ(lambda, (std::vector<float>{3, 2, 1}));
    EXPECT_EQ(std::fabs(D[1]), 1.0f);
    EXPECT_EQ(std::fabs(D[5]), 1.0f);
    EXPECT_EQ(std::fabs(D[6]), 1.0f);

    // e = 2 with a zero off-diagonal: unit vectors, larger value first.
    std::vector<float> two = {1, 0, 0, 4}, l2(2);
    AlscalJacobi(two.data(), l2.data(), 2, 2);
    EXPECT_EQ(l2, (std::vector<float>{4, 1}));
    EXPECT_EQ(two, (std::vector<float>{0, 1, 1, 0}));

    // A 4 x 4 matrix against R.
    auto J = Floats({});
    const auto& A = Ref("eigen.matrix");
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            J.push_back(static_cast<float>(A[static_cast<std::size_t>(j * 6 + i)]));
    std::vector<float> l4(4);
    AlscalJacobi(J.data(), l4.data(), 4, 4);
    const auto& values = Ref("jacobi.values");
    const auto& vectors = Ref("jacobi.vectors");
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(l4[static_cast<std::size_t>(k)], values[static_cast<std::size_t>(k)], 1e-4);
        ExpectColumn(J.data() + 4 * k, vectors.data() + 4 * k, 4, 1e-4, "jacobi vector");
    }

    // A matrix that is not finite ends the run instead of looping.
    std::vector<float> bad = {1, 0, 0, 0, NAN, 0, 0, 0, 2};
    EXPECT_THROW(AlscalJacobi(bad.data(), lambda.data(), 3, 3), AlscalAbort);
}

TEST(AlscalRoutines, InvertMatchesSolveAndReportsSingular)
{
    std::vector<float> I = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_TRUE(AlscalInvert(I.data(), 3, 3));
    EXPECT_EQ(I, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));

    // A diagonal 3 x 3 inside a leading dimension of 4.
    std::vector<float> D = {2, 0, 0, 99, 0, 4, 0, 99, 0, 0, 8, 99};
    ASSERT_TRUE(AlscalInvert(D.data(), 3, 4));
    EXPECT_EQ(D, (std::vector<float>{0.5f, 0, 0, 99, 0, 0.25f, 0, 99, 0, 0, 0.125f, 99}));

    auto A = Floats(Ref("invert.matrix"));
    ASSERT_TRUE(AlscalInvert(A.data(), 4, 4));
    const auto& inverse = Ref("invert.inverse");
    for (std::size_t k = 0; k < 16; ++k)
        EXPECT_NEAR(A[k], inverse[k], 1e-6) << k;

    std::vector<float> zeroRow = {1, 0, 2, 2, 0, 1, 3, 0, 5};
    EXPECT_FALSE(AlscalInvert(zeroRow.data(), 3, 3));
    std::vector<float> zero = {0};
    EXPECT_FALSE(AlscalInvert(zero.data(), 1, 1));
}

TEST(AlscalRoutines, OrdinalPartitionIsIsotonicRegression)
{
    const auto& data = Ref("isoreg.data");
    const auto distances = Floats(Ref("isoreg.distances"));
    const long long n = static_cast<long long>(data.size());
    // Tie blocks of the sorted data: (first position, length).
    std::vector<int> blocks;
    for (long long k = 0; k < n;) {
        long long e = k + 1;
        while (e < n && data[static_cast<std::size_t>(e)] == data[static_cast<std::size_t>(k)])
            ++e;
        if (e - k >= 2) {
            blocks.push_back(static_cast<int>(k + 1));
            blocks.push_back(static_cast<int>(e - k));
        }
        k = e;
    }
    const int blockCount = static_cast<int>(blocks.size() / 2);
    // Two more cells without datum sort last and get no disparity.
    std::vector<int> order(static_cast<std::size_t>(n) + 2);
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = static_cast<int>(k + 1);
    auto copy = distances;
    copy.push_back(7);
    copy.push_back(8);
    std::vector<float> disparity(order.size());
    AlscalOrdinalPartition(order.data(), blocks.data(), 1, blockCount + 1, n, n + 2, 1, copy.data(), disparity.data());
    const auto& tied = Ref("isoreg.tied");
    for (long long k = 0; k < n; ++k)
        EXPECT_NEAR(disparity[static_cast<std::size_t>(k)], tied[static_cast<std::size_t>(k)], 1e-6) << k;
    EXPECT_EQ(disparity[static_cast<std::size_t>(n)], kAlscalMissing);

    // Without tie blocks: plain isotonic regression.
    copy = distances;
    AlscalOrdinalPartition(order.data(), blocks.data(), 1, 1, n, n, 1, copy.data(), disparity.data());
    const auto& untied = Ref("isoreg.untied");
    for (long long k = 0; k < n; ++k)
        EXPECT_NEAR(disparity[static_cast<std::size_t>(k)], untied[static_cast<std::size_t>(k)], 1e-6) << k;
}

// A record of the whole matrix moves through the scratch unit in pieces:
// the step between them is asked at least once a million values, a record
// so written reads back whole, and a stop thrown between pieces (of a
// write or a read) ends that statement with the unit still usable.
TEST(AlscalScratchRecords, ALargeRecordMovesInPiecesThatAStopCanEnd)
{
    namespace io = alscal_io;
    const int unit = io::kScratchWork;
    const long long count = 5 * (1LL << 20) + 12345;
    std::vector<float> values(static_cast<std::size_t>(count));
    for (long long k = 0; k < count; ++k)
        values[static_cast<std::size_t>(k)] = static_cast<float>(k % 9973) * 0.5f;
    struct Stopped {};
    io::OpenScratch(unit);
    for (const bool stopFirst : {false, true}) {
        SCOPED_TRACE(stopFirst);
        // A write and a read stopped at their second step, then whole ones.
        if (stopFirst) {
            int asks = 0;
            const auto stopAtSecond = [&asks] {
                if (++asks == 2)
                    throw Stopped{};
            };
            io::Rewind(unit);
            EXPECT_THROW(io::WriteRecord(unit, values.data(), count, stopAtSecond), Stopped);
            io::Rewind(unit);
            io::WriteRecord(unit, values.data(), count);
            io::Rewind(unit);
            std::vector<float> part(values.size());
            asks = 0;
            EXPECT_THROW(io::ReadRecord(unit, part.data(), count, stopAtSecond), Stopped);
        }
        long long asks = 0;
        const auto count1 = [&asks] { ++asks; };
        io::Rewind(unit);
        io::WriteRecord(unit, values.data(), count, count1);
        EXPECT_GE(asks, count / (1LL << 20));
        std::vector<float> back(values.size(), -1.0f);
        io::Rewind(unit);
        asks = 0;
        io::ReadRecord(unit, back.data(), count, count1);
        EXPECT_GE(asks, count / (1LL << 20));
        EXPECT_TRUE(back == values);
    }
    io::Close(unit);
}
