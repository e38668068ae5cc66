// Initial configuration of a solution: classical scaling of the squared
// initial data (INICON), or coordinates and weights read from cards; prints
// and punch.
#include <algorithm>
#include <cmath>
#include <string>

#include "scaling/alscal/alscal_numerics.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

// Makes the starting coordinates and weights of one solution in the shared areas 7, 8 and 9.
// Inicon turns the squared data into scalar products, averages them over the matrices and takes
// coordinates from the leading eigenvectors; blocks read from cards then replace what they cover,
// and the result is printed and punched on request. Afterwards the first optimal scaling runs, and
// if a second pass is wanted its disparities replace the squared data and Inicon runs again. A
// stop in this phase throws AlscalAbort, which ends the whole run, because there is no iterated
// configuration to report yet.
void AlscalStopIfAskedBeforeIterating()
{
    if (AlscalStopAsked(0, gAlscal.maxit)) {
        Line("(/,' ALSCAL MESSAGE:  RUN STOPPED BY THE USER BEFORE THE FIRST ITERATION.')").Twice();
        throw AlscalAbort("stopped");
    }
}

namespace {

// Step A: scalar products, their mean, and its dominant eigenvectors. Each
// pass over the matrix asks for Stop after every row (in its loop's step).
void Inicon()
{
    AlscalState& g = gAlscal;
    const int S = g.S, r = g.r;
    ++g.pass;
    // Area 4 is used again by AlscalAsymmetricWeights, so the mean must not be needed after that
    // call.
    float* mean = g.Array(4);
    for (long long c = 0; c < g.S2; ++c)
        mean[c] = 0;
    for (int m = 1; m <= g.ns; ++m) {
        // The squared data are turned into scalar products in place, so another pass has to refill
        // this area first.
        float* B = g.Array(2) + (m - 1) * g.S2;
        auto b = [&](int i, int j) -> float& { return B[static_cast<long long>(j - 1) * S + (i - 1)]; };
        std::vector<double> rowMean(static_cast<std::size_t>(S) + 1, 0.0);
        double grand = 0;
        for (int i = 1; i <= S; ++i, AlscalStopIfAskedBeforeIterating()) {
            double s = 0;
            for (int j = 1; j <= S; ++j)
                s += b(i, j);
            rowMean[static_cast<std::size_t>(i)] = s / S;
            grand += s;
        }
        grand /= static_cast<double>(S) * S;
        // Double centring. Two points with squared distance 4 have row means 2 and a grand mean of
        // 2, so the product is -0.5 * (4 - 2 - 2 + 2) = -1, as for points at +1 and -1. Row means
        // stand in for column means, so the matrix must be symmetric.
        for (int j = 1; j <= S; ++j, AlscalStopIfAskedBeforeIterating())
            for (int i = j + 1; i <= S; ++i) {
                const float v = static_cast<float>(
                    -0.5 * (b(i, j) - rowMean[static_cast<std::size_t>(i)] - rowMean[static_cast<std::size_t>(j)] + grand));
                b(i, j) = v;
                b(j, i) = v;
            }
        // The same formula with i = j: in that example 2 - (0 + 2) / 2 = 1. The diagonal still
        // holds its input value, since the loop above skips it.
        for (int i = 1; i <= S; ++i)
            b(i, i) = static_cast<float>(rowMean[static_cast<std::size_t>(i)] - (b(i, i) + grand) / 2);
        if (g.debug > 0)
            Line("(' SCALAR PRODUCTS FOR SUBJECT',I4)").I(m).Report();
        double squares = 0;
        for (long long c = 0; c < g.S2; ++c)
            squares += static_cast<double>(B[c]) * B[c];
        // Brings each matrix to a mean square of 1, so that one with large numbers does not
        // dominate the mean. A matrix of zeros keeps factor 1.
        const float factor = squares > 0 ? static_cast<float>(std::sqrt(static_cast<double>(g.S2) / squares)) : 1.0f;
        for (int j = 1; j <= S; ++j, AlscalStopIfAskedBeforeIterating())
            for (int i = j; i <= S; ++i)
                mean[static_cast<long long>(j - 1) * S + (i - 1)] += b(i, j) * factor;
    }
    // Only cells on and below the diagonal were summed; here they are divided by the number of
    // matrices and mirrored.
    for (int j = 1; j <= S; ++j, AlscalStopIfAskedBeforeIterating())
        for (int i = j; i <= S; ++i) {
            float& v = mean[static_cast<long long>(j - 1) * S + (i - 1)];
            v *= 1.0f / g.ns;
            mean[static_cast<long long>(i - 1) * S + (j - 1)] = v;
        }
    // One vector more than the solution has dimensions is asked for; only the first r are scaled
    // into coordinates.
    const int e = r + 1;
    float* X = g.Array(7);
    float* lambda = g.Array(17);
    AlscalEigenVectors(mean, X, g.Array(3), S, e, g.Array(18), g.Array(6), lambda, 1, e);
    AlscalStopIfAskedBeforeIterating();  // the sweeps end at Stop: no configuration to go on with
    for (int k = 1; k <= r; ++k) {
        // A negative eigenvalue counts as 0, which avoids the root of a negative number and leaves
        // that dimension flat.
        lambda[k - 1] = std::sqrt(std::max(lambda[k - 1], 0.0f));
        for (int i = 1; i <= S; ++i)
            X[static_cast<long long>(k - 1) * S + (i - 1)] *= lambda[k - 1];
    }
    std::fill(g.Array(8), g.Array(8) + static_cast<long long>(g.ns) * r, 1.0f);
    std::fill(g.Array(9), g.Array(9) + static_cast<long long>(S) * r, 1.0f);
    if (g.nwe == 2) {
        float* dimensionWeights = g.Array(20);
        std::fill(dimensionWeights, dimensionWeights + r, 1.0f);
        float* A = g.Array(5);
        // A stimulus compared with itself adds nothing to the fit, its coordinate differences
        // being 0, but its cell would still count in the scale factor of the data.
        for (int i = 1; i <= S; ++i)
            A[static_cast<long long>(i - 1) * S + (i - 1)] = 0;
        AlscalAsymmetricWeights();
        float* U = g.Array(9);
        const long long n = static_cast<long long>(S) * r;
        // Starting at 0 means that only negative weights cause a shift: -0.5 and 1 become 0 and
        // 1.5. The weights are then scaled to a mean square of 1.
        float smallest = 0;
        for (long long c = 0; c < n; ++c)
            smallest = std::min(smallest, U[c]);
        if (smallest < 0)
            for (long long c = 0; c < n; ++c)
                U[c] -= smallest;
        double squares = 0;
        for (long long c = 0; c < n; ++c)
            squares += static_cast<double>(U[c]) * U[c];
        if (squares > 0) {
            const float f = static_cast<float>(std::sqrt(static_cast<double>(r) * S / squares));
            for (long long c = 0; c < n; ++c)
                U[c] *= f;
        }
    }
}

// A card is 80 columns; a line of a card file is taken to hold at most
// this many bytes, however wide the fields its format gives.
constexpr std::size_t kLongestCardLineBytes = 1024;
// Rows read between two asks for Stop.
constexpr int kCardRowsPerPoll = 256;

// The most a card file can fill for the whole run: in every solution, for
// each block read from cards, a format card and a row of r values, each
// value on a line of its own at the most.
std::size_t CardFileLimit()
{
    const AlscalState& g = gAlscal;
    long long blocks = 0;
    long long rowsPerDimension = 0;
    const auto block = [&](bool read, long long rows) {
        blocks += read;
        rowsPerDimension += read ? rows : 0;
    };
    // These four conditions mirror the ReadBlock calls in AlscalInitialConfiguration. A change
    // there has to be made here too, or the limit no longer fits what is read.
    block(g.initx > 1, g.Rectangular() ? g.S - g.ncol : g.S);
    block(g.initxc > 1 && g.nsim > 2, g.ncol);
    block(g.initw > 1, g.ns);
    block(g.initws > 1, g.S);
    long long lines = 0;
    // If only coordinates are read, for 10 stimuli in 1 and 2 dimensions, the lines are (1 + 10) +
    // (1 + 20) = 32 and the limit is 32768 bytes.
    for (int r = g.ndmn; r <= g.ndim; ++r)
        lines += blocks + rowsPerDimension * r;
    return static_cast<std::size_t>(lines) * kLongestCardLineBytes;
}

void OpenCards()
{
    AlscalState& g = gAlscal;
    // The file is opened once per run, so each solution reads on where the one before it ended.
    // The flag is set only after the opening succeeded.
    if (!g.cardsOpened) {
        // libf2c's name for unit 1. It must be there: libf2c would create it.
        alscal_io::OpenCards(alscal_io::kCardUnit, "fort.1", CardFileLimit(), AlscalStopIfAskedBeforeIterating);
        g.cardsOpened = true;
    }
}

// A format card, then one record per row of `rows` values into `target`
// (row i at target[i - 1], the values `stride` apart).
void ReadBlock(float* target, int firstRow, int lastRow, int values, long long stride)
{
    OpenCards();
    std::string format = alscal_io::ReadText(alscal_io::kCardUnit, "(A80)", 80);
    while (!format.empty() && format.back() == ' ')
        format.pop_back();
    // A record holds one row while the target is stored by columns, so the values are spread out
    // afterwards: with stride 10, row 6 and the second value go to index 5 + 10 = 15.
    std::vector<float> row(static_cast<std::size_t>(values));
    for (int i = firstRow; i <= lastRow; ++i) {
        if ((i - firstRow) % kCardRowsPerPoll == 0)
            AlscalStopIfAskedBeforeIterating();
        alscal_io::ReadFloats(alscal_io::kCardUnit, format, row.data(), values);
        for (int k = 0; k < values; ++k)
            target[(i - 1) + k * stride] = row[static_cast<std::size_t>(k)];
    }
}

// Prints one line per stimulus or subject, taking the values of a row `ld` apart. For rectangular
// data the first ncol rows stand under COLUMN and the rest under ROW, where numbering starts again
// at 1.
void PrintTable(const char* heading, const float* values, int rows, int firstRow, long long ld, int r, bool rectangular)
{
    const AlscalState& g = gAlscal;
    Line line(heading);
    for (int k = 1; k <= r; ++k)
        line.I(k);
    line.Report();
    if (rectangular)
        Line("(/,'      COLUMN')").Report();
    for (int i = firstRow; i <= rows; ++i) {
        if (rectangular && i == g.ncol + 1)
            Line("(/,' ',8X,'ROW')").Report();
        Line row("(I11,5X,6F12.4)");
        row.I(rectangular && i > g.ncol ? i - g.ncol : i);
        for (int k = 1; k <= r; ++k)
            row.F(values[(i - 1) + (k - 1) * ld]);
        row.Report();
    }
}

}  // namespace

void AlscalInitialConfiguration(int solution)
{
    AlscalState& g = gAlscal;
    g.solution = solution;
    // The first solution has ndim dimensions and each later one has one fewer: ndim = 4 and
    // solution 3 give r = 2.
    g.r = g.ndim + 1 - solution;
    g.pass = 0;
    g.sstressOld = kAlscalMissing;
    const int S = g.S, r = g.r;
    // Inicon can be left out only when cards supply the whole configuration. For rectangular data
    // that takes both the row and the column stimuli; with one of them missing, Inicon provides it
    // and the cards overwrite the other.
    const bool read = g.initx > 1 && (!g.Rectangular() || g.initxc > 1);
    if (!read)
        Inicon();
    float* X = g.Array(7);
    // The blocks are read one after another from the same file, so this order is the order the
    // cards must have: stimuli (the rows if rectangular), column stimuli, subject weights,
    // stimulus weights.
    if (g.initx > 1)
        ReadBlock(X, g.Rectangular() ? g.ncol + 1 : 1, S, r, S);
    if (g.initxc > 1 && g.nsim > 2)
        ReadBlock(X, 1, g.ncol, r, S);
    // When coordinates come from cards but weights do not, the weights are set to 1, which also
    // replaces any that Inicon fitted to its own configuration.
    if (g.initw > 1)
        ReadBlock(g.Array(8), 1, g.ns, r, g.ns);
    else if (g.initx > 1)
        std::fill(g.Array(8), g.Array(8) + static_cast<long long>(g.ns) * r, 1.0f);
    if (g.initws > 1)
        ReadBlock(g.Array(9), 1, S, r, S);
    else if (g.initx > 1)
        std::fill(g.Array(9), g.Array(9) + static_cast<long long>(S) * r, 1.0f);

    // An option value of 1 only prints the starting values; above 1 they are also read from cards.
    if (g.initx > 0 || g.initw > 0 || g.initws > 0 || g.initxc > 0)
        Line("(' INITIAL CONFIGURATION',//)").Report();
    if (g.initx != 0 || g.initxc != 0)
        PrintTable("(' INITIAL STIMULUS SPACE',/,T29,'DIMENSION',/,5X,'STIMULUS',6I12)", X, S, 1, S, r,
                   g.Rectangular());
    if (g.initw != 0)
        PrintTable("(/,' INITIAL SUBJECT WEIGHTS',/,T29,'DIMENSION',/,5X,'SUBJECT',6I12)", g.Array(8), g.ns, 1,
                   g.ns, r, false);
    if (g.initws != 0)
        PrintTable("(/,' INITIAL STIMULUS WEIGHTS',/,T29,'DIMENSION',/,5X,'STIMULUS',6I12)", g.Array(9), S, 1, S,
                   r, false);
    if (g.nph == 2) {
        // Writes a format line ahead of the rows, the same layout that ReadBlock reads.
        auto punch = [&](const float* values) {
            Line("('(6F13.9)')").To(alscal_io::kPunchUnit);
            for (int i = 1; i <= S; ++i) {
                Line row("(6F13.9)");
                for (int k = 1; k <= r; ++k)
                    row.F(values[(i - 1) + static_cast<long long>(k - 1) * S]);
                row.To(alscal_io::kPunchUnit);
            }
        };
        punch(X);
        if (g.nwe == 2)
            punch(g.Array(9));
    }
    // Has to come before the test below, which takes the disparities of this scaling from area 1.
    AlscalStartScaling(solution);
    if (g.pass < 2 && g.secondPass) {
        // Disparities of the first scaling in place of the squared data.
        const float* disparity = g.Array(1);
        for (int m = 1; m <= g.ns; ++m) {
            float* B = g.Array(2) + (m - 1) * g.S2;
            const float* dm = disparity + (m - 1) * g.C;
            auto b = [&](int i, int j) -> float& { return B[static_cast<long long>(j - 1) * S + (i - 1)]; };
            if (g.Symmetric()) {
                // Symmetric data are packed as the rows below the diagonal: for S = 3, dm[0],
                // dm[1] and dm[2] are the pairs (2,1), (3,1) and (3,2).
                long long c = 0;
                for (int i = 2; i <= S; ++i)
                    for (int j = 1; j < i; ++j, ++c)
                        b(i, j) = b(j, i) = dm[c];
                for (int i = 1; i <= S; ++i)
                    b(i, i) = 0;
            } else {
                // The two cells of a pair may differ here, so their mean goes to both sides, as
                // the centring in Inicon relies on symmetry.
                for (int i = 1; i <= S; ++i)
                    for (int j = 1; j <= i; ++j) {
                        const float v = (dm[static_cast<long long>(i - 1) * S + (j - 1)] +
                                         dm[static_cast<long long>(j - 1) * S + (i - 1)]) / 2;
                        b(i, j) = b(j, i) = v;
                    }
            }
        }
        // Set rather than counted, since Inicon may not have run yet when cards gave the
        // configuration; the call below then makes it 2 in either case.
        g.pass = 1;
        Inicon();
    }
}
