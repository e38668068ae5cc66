// Option echo and check that open the report, and the partition of the
// work area.
#include <algorithm>
#include <cstring>
#include <string>

#include "scaling/alscal/alscal.h"
#include "scaling/alscal/alscal_state.h"
#include "scaling/alscal/f2c_io.h"

using alscal_io::Line;

namespace {

// Brings a text to exactly width characters, with blanks added or the end cut off. The default of
// 40 covers the widest A field, A40, that the option lines fill through it.
std::string Pad(const char* text, std::size_t width = 40)
{
    std::string s(text);
    s.resize(width, ' ');
    return s;
}

// Codes reach this unchecked, so anything outside 0 to 2 reads as the last text. Codes above 1
// also make AlscalStartScaling do without its second pass.
const char* InitText(int code)
{
    switch (code) {
    case 0: return "COMPUTE";
    case 1: return "COMPUTE AND PRINT";
    case 2: return "READ AND PRINT";
    default: return "READ, PRINT AND FIX";
    }
}

// Gets the model as requested, including 4, because the echo is printed before AlscalOptions turns
// 4 into model 1 with the gemscal flag.
const char* ModelText(int nwe)
{
    switch (nwe) {
    case 1: return "INDIVIDUAL DIFFERENCES (INDSCAL) MODEL";
    case 2: return "ASYMMETRIC EUCLIDIAN (ASYMSCAL) MODEL";
    case 3: return "ASYMMETRIC INDSCAL (ASYNDSCAL) MODEL";
    case 4: return "GENERALIZED EUCLIDEAN (GEMSCAL) MODEL";
    default: return "SIMPLE EUCLIDIAN MODEL (DEFAULT)";
    }
}

// There is no range check on the index; AlscalOptions brings g.nsim into 0 to 5 first. Odd codes
// are similarities, and each pair of codes shares a shape.
const char* SimText(int nsim)
{
    static const char* texts[] = {"SYMMETRIC-DISSIMILARITY", "SYMMETRIC-SIMILARITY", "ASYMMETRIC-DISSIMILARITY",
                                  "ASYMMETRIC-SIMILARITY", "RECTANGULAR-DISSIMILARITY", "RECTANGULAR-SIMILARITY"};
    return texts[nsim];
}

// The two warning lines and the detail, to the report and then again to
// standard output.
void Warning(const Line& detail)
{
    const Line head("(/,' ALSCAL WARNING:  INCONSISTENT CONTROL PARAMETERS.')");
    head.Report();
    detail.Report();
    head.To(alscal_io::kConsoleUnit);
    detail.To(alscal_io::kConsoleUnit);
}

Line ModelLine(int nwe) { return std::move(Line("('  NWE  - MODEL TYPE',T50,I5,'   ',A40)").I(nwe).A(Pad(ModelText(nwe)))); }

// Depends on nrow, ns and nsim, so it must run again whenever one of them changes. Symmetric data
// with nrow = 5 give S = 5, S2 = 25, C = 10 and a maximum of 3 dimensions; rectangular data double
// S. For nrow of 2 or less the maximum can be 0 or negative, which AlscalOptions raises to 1.
void DeriveCounts(AlscalState& g)
{
    g.S = g.Rectangular() ? 2 * g.nrow : g.nrow;
    g.S2 = static_cast<long long>(g.S) * g.S;
    g.C = g.Symmetric() ? static_cast<long long>(g.S) * (g.S - 1) / 2 : g.S2;
    g.T = g.C * g.ns;
    g.maxDimension = std::min(g.S - 2, 6);
}

// The largest index of the proximity matrix that a data type reads.
long long HighestIndexNeeded(const AlscalState& g)
{
    // For nrow = 4 the results are 20 for asymmetric, 40 for rectangular and 16 for symmetric
    // data. The caller requires a matrix length greater than this, not equal to it.
    if (g.nsim == 2 || g.nsim == 3)
        return static_cast<long long>(g.nrow) * g.nrow + g.nrow;
    if (g.Rectangular())
        return static_cast<long long>(g.nrow) * 2 * g.nrow + 2 * g.nrow;
    return static_cast<long long>(g.nrow) * g.nrow;
}

// Lays 31 arrays end to end in one work area. It needs the final values of R, ndmx, nwc, ndtyp and
// gemscal, so it runs after the last correction of the options. Where a size is a maximum, the
// slot is large enough for each of the layouts named.
void Partition(AlscalState& g)
{
    const long long S = g.S, NS = g.ns, T = g.T, R = g.R, Rp = g.R + 1, Q = g.R * (g.R + 1) / 2;
    const long long K = g.ndmx;
    long long size[32] = {};
    size[1] = std::max(2 * S * NS, T);
    size[2] = NS * S * S;
    // The T term gives this slot room for one value per cell, which AlscalOptimalScaling needs for
    // its copy of the data or distances.
    size[3] = std::max({2778LL, R * S * S, R * R * S, T});
    size[4] = std::max(NS * NS, S * S);
    size[5] = S * S;
    size[6] = Rp * S;
    size[7] = std::max(Rp * S, 4 * NS);
    size[8] = Rp * NS;
    size[9] = Rp * S;
    size[10] = std::max(Q * Q, 2 * S);
    size[11] = size[12] = size[13] = R * R;
    size[14] = size[15] = size[16] = R;
    size[17] = std::max(NS, S);
    size[18] = Rp * Rp;
    size[19] = size[20] = Q;
    size[21] = NS;
    size[22] = S;
    // One word per conditional partition: NS for matrix-conditional data, NS * S for
    // row-conditional, none for unconditional. The same choice sizes slots 24, 27 and 28.
    size[23] = g.ndtyp == 4 ? (g.nwc == 1 ? NS : g.nwc == 2 ? NS * S : 0) : 0;
    size[24] = g.nwc == 1 ? NS : g.nwc == 2 ? NS * S : 0;
    size[25] = T + 1;
    size[26] = K + 1;
    size[27] = 1 + (g.ndtyp == 3 ? (g.nwc == 1 ? NS : g.nwc == 2 ? NS * S : 0) : 0);
    size[28] = 2;
    if (g.ndtyp == 2 && g.ndeg == 1)
        size[28] = g.nwc == 1 ? 2 * NS : g.nwc == 2 ? 2 * NS * S : 2;
    size[29] = size[30] = g.gemscal ? S * S : 0;
    size[31] = g.gemscal ? 6 * S : 0;
    long long word = 1;
    for (int k = 1; k <= 31; ++k) {
        // word counts from 1 and start from 0. If slot 1 takes 20 words, start[1] is 0 and
        // start[2] is 20. An empty slot shares its start with the next one.
        g.start[k] = word - 1;
        word += size[k];
    }
    // Both forms give one more than the sum of the sizes in use, since slots 29 to 31 are empty
    // without gemscal.
    g.length = g.gemscal ? word : g.start[29] + 1;
}

}  // namespace

// Copies the record into gAlscal with defaults for values out of range, echoes the options, and
// corrects combinations that do not fit together. The corrections build on each other, so their
// order matters. Only a run with at least two stimuli reaches Partition and returns errorFlag 0.
void AlscalOptions(const AlscalParams& record, int& errorFlag)
{
    AlscalState& g = gAlscal;
    g.gemscal = false;
    g.nrow = g.ncol = record.NROW;
    g.ns = 1;
    // The length is bounded by the field, so a title that fills it without a terminating zero is
    // still read correctly.
    const std::size_t titleLength = strnlen(record.title, sizeof(record.title));
    g.title.assign(record.title, titleLength);
    g.titleField = g.title;
    g.titleField.resize(80, ' ');
    g.cut = 0.0;
    g.ndeg = 1;
    g.negativeSlopeWarned = false;
    g.asymmetricDataScaled = false;

    g.ndtyp = (record.NDTYP == 1 || record.NDTYP == 2 || record.NDTYP == 4) ? record.NDTYP : 3;
    g.nsim = (record.NSIM >= 0 && record.NSIM <= 5) ? record.NSIM : 0;
    g.nps = record.NPS == 2 ? 2 : 1;
    g.nwc = record.NWC == 2 ? 2 : record.NWC == 3 ? 0 : 1;
    // Ratio data have no additive constant and so go to Regression in the scaling. Interval data
    // with a constant go to Lint, as g.ndeg is set to 1 above.
    g.npoly = g.ndtyp == 1 ? 0 : record.polynomialConstant;
    g.nwe = (record.NWE >= 1 && record.NWE <= 4) ? record.NWE : 0;
    g.ndim = std::max(record.NDIM, 0);
    g.ndmn = record.NDMN;
    g.nnc = record.NNC == 1 ? 1 : 0;
    g.maxit = record.MAXIT == 0 ? 30 : record.MAXIT;
    g.ndir = record.NDIR;
    g.ndt = record.NDT;
    g.npt = record.NPT;
    g.nph = record.NPH;
    g.indata = record.INDATA == 0 ? 1 : record.INDATA;
    g.initx = record.INITX;
    g.initxc = record.INITXC;
    g.initw = record.INITW;
    g.initws = record.INITWS;
    g.noulb = record.NOULB;
    g.debug = record.debug;
    g.epsi = record.EPSI > 0 ? record.EPSI : 0.001f;
    g.stmin = record.STMIN > 0 ? static_cast<double>(record.STMIN) : 0.005;
    // Has to wait for g.nsim, which decides the shape, and must come before the check of the
    // matrix length below.
    DeriveCounts(g);

    Line("(/,T99,A,/,' A L S C A L  PC',T45,'ALTERNATING LEAST SQUARES SCALING',T99,A,/,A,T99,A,/,"
         "' Final change: Febr. 1990',T99,A,/,T99,A)")
        .A("ZELVOX")
        .A("SCALING ENGINE")
        .A(" METHOD: TAKANE, YOUNG AND DE LEEUW, PSYCHOMETRIKA 42 (1977) 7-67")
        .A("AFTER THE")
        .A("ALSCAL METHOD")
        .A("OF 1977")
        .Report();
    Line("(//,' JOB TITLE: ',A80,//,' DATA SPECIFICATIONS-',//,"
         "'  NROW - NUMBER OF ROW STIMULI',T50,I5,T58,'ROW STIMULI',/,"
         "'  NCOL - NUMBER OF COLUMN STIMULI',T50,I5,T58,'COLUMN STIMULI',/,"
         "'  NS   - NUMBER OF MATRICES',T50,I5,3X,A8)")
        .A(g.title)
        .I(g.nrow)
        .I(g.ncol)
        .I(g.ns)
        .A(Pad(g.ns == 1 ? "MATRIX" : "MATRICES"))
        .Report();
    static const char* levels[] = {"", "RATIO", "INTERVAL", "ORDINAL", "NOMINAL"};
    Line("('  NDTYP- MEASUREMENT LEVEL',T50,I5,' = ',A8)").I(g.ndtyp).A(Pad(levels[g.ndtyp])).Report();
    Line("('  NSIM - DATA TYPE',T50,I5,' = ',A25)").I(g.nsim).A(Pad(SimText(g.nsim))).Report();
    // g.matrixLength is not set here, so it must be in place before the call. The remainder by 2
    // keeps the similarity side of the code: 5 falls back to 1 and 4 to 0.
    if (g.nsim >= 2 && g.nrow > 0 && static_cast<long long>(g.matrixLength) <= HighestIndexNeeded(g)) {
        // The matrix holds only an n x n + 1 layout: the cells of this data
        // type beyond it would be read as zeros.
        const int fallback = g.nsim % 2;
        Warning(std::move(Line("(8X,'THE DATA MATRIX HOLDS NO CELLS FOR THIS DATA TYPE.',/,8X,"
                               "'THE DATA WILL BE TREATED AS SYMMETRIC (NSIM=',I1,')')")
                              .I(fallback)));
        g.nsim = fallback;
        // S, C and T still describe the rejected shape and are made again before anything is sized
        // from them.
        DeriveCounts(g);
    }
    Line("('  NPS  - MEASUREMENT PROCESS',T50,I5,' = ',A20)")
        .I(g.nps)
        .A(Pad(g.nps == 2 ? "CONTINUOUS (UNTIE)" : "DISCRETE (TIE)"))
        .Report();
    if (g.nps == 2 && g.ndtyp == 4) {
        Warning(Line("(8X,'THE PROGRAM WILL CONTINUE WITH THE DISCRETE',' MEASUREMENT PROCESS (NPS=1)')"));
        g.nps = 1;
    }
    static const char* conditionality[] = {"UNCONDITIONAL", "MATRIX-CONDITIONAL", "ROWCONDITIONAL"};
    Line("('  NWC  - MEASUREMENT CONDITIONALITY',T50,I5,' = ',A20)").I(g.nwc).A(Pad(conditionality[g.nwc])).Report();
    Line("('  CUT  - DATA CUTOFF',T50,F13.7)").D(g.cut).Report();
    ModelLine(g.nwe).Report();

    // The general model runs as model 1 with a flag, so the tests below treat both alike. As g.ns
    // is 1, model 4 goes to 1 and then to 0, and model 3 goes to 2.
    if (g.nwe == 4) {
        g.gemscal = true;
        g.nwe = 1;
    }
    if (g.nwe == 1 && g.ns == 1) {
        Warning(Line("(8X,'THE INDIVIDUAL DIFFERENCES OR GENERALIZED EUCLIDEAN',' MODEL',8X,"
                     "'CAN NOT BE USED WITH ONLY ONE MATRIX.',/,8X,'ANALYSIS CONTINUES WITH EUCLIDEAN MODEL (NWE=0)')"));
        g.nwe = 0;
    } else if (g.nwe == 3 && g.ns == 1) {
        Warning(Line("(8X,'THE INDIVIDUAL DIFFERENCES ASYMMETRIC MODEL CANNOT',' BE USED WITH ONLY ONE MATRIX.',/,8X,"
                     "'ANALYSIS CONTINUES WITH THE ASYMMETRIC MODEL (NWE=2)')"));
        g.nwe = 2;
    }
    // With one matrix, conditional and unconditional data give the same single partition, so
    // nothing is lost by the change.
    if (g.nwc == 0 && (g.nwe == 0 || g.nwe == 2) && g.ns == 1) {
        g.nwc = 1;
        Warning(Line("(8X,'PROGRAM WILL CONTINUE TREATING THE DATA AS MATRIX',' CONDITIONAL (NWC=1)')"));
    }
    if (g.nwe > 1 && g.nsim < 2) {
        Warning(Line("(8X,'THE ASYMMETRIC MODEL REQUIRES ASYMMETRIC DATA.',/,8X,' THE MODEL HAS BEEN CHANGED AS FOLLOWS')"));
        g.nwe -= 2;
        ModelLine(g.nwe).Twice();
    }
    // Row partitions are S cells long and S per matrix, which needs full rows. A symmetric matrix
    // stores only S * (S - 1) / 2 cells, so row partitions would run past the data.
    if (g.nwc == 2 && g.nsim < 2) {
        Warning(Line("(8X,'ROW CONDITIONAL DATA ARE NOT PERMITTED WITH SYMMETRIC',' DATA.',/,8X,"
                     "'THE DATA WILL BE TREATED AS MATRIX CONDITIONAL. (NWC=1)')"));
        g.nwc = 1;
    }
    if (g.nwe >= 2 && g.nwc == 2) {
        Warning(Line("(8X,'ROW CONDITIONAL DATA ARE NOT PERMITTED WITH THE',' ASYMMETRIC MODELS.',/,8X,"
                     "'ANALYSIS CONTINUES WITH MATRIX  CONDITIONAL DATA (NWC=1)')"));
        g.nwc = 1;
    }

    if (g.nwe >= 2 && g.ndim >= 6)
        g.ndim = 5;
    if (g.ndim == 0)
        g.ndim = 2;
    // With nrow = 4 and symmetric data the limit is 2, so a request for 3 dimensions is cut to 2
    // with a warning.
    const int limit = std::max(g.maxDimension, 1);
    if (g.ndim > limit) {
        Warning(std::move(Line("(8X,'THE MAXIMUM DIMENSIONALITY MAY NOT EXCEED',I2)").I(limit)));
        g.ndim = limit;
    }
    // A minimum out of range becomes the maximum, which leaves a single solution. This must follow
    // the cut of g.ndim.
    if (g.ndmn < 1 || g.ndmn > g.ndim)
        g.ndmn = g.ndim;
    if (g.ndmn == 1 && g.nwe > 0) {
        Warning(Line("(8X,'ONE-DIMENSIONAL WEIGHTED MODELS NOT PERMITTED.',/,8X,"
                     "'ANALYSIS CONTINUES WITHOUT A ONE-DIMENSIONAL SOLUTION.')"));
        g.ndmn = 2;
        if (g.ndim == 1)
            g.ndim = 2;
    }
    // Taken only now that the dimensions are final, because Partition sizes most of the
    // configuration slots from it.
    g.R = g.ndim;
    Line("('  NDIM - NUMBER OF DIMENSIONS (MAXIMUM)',T50,I5,T58,'DIMENSIONS (MAXIMUM)',/,"
         "'  NDMN - NUMBER OF DIMENSIONS (MINIMUM)',T50,I5,T58,'DIMENSIONS (MINIMUM)')")
        .I(g.ndim)
        .I(g.ndmn)
        .Report();
    if (g.gemscal)
        Line("('  NDIR - NUMBER OF GEMSCAL DIRECTIONS ',T50,I5)").I(g.ndir).Report();
    Line("('  NNC  - NEGATIVE WEIGHTS PERMITTED ',T50,I5,' = ',A30)")
        .I(g.nnc)
        .A(Pad(g.nnc == 1 ? "NEGATIVE WEIGHTS PERMITTED" : "NEGATIVE WEIGHTS NOT PERMITTED"))
        .Report();
    Line("(/,' I/O OPTIONS-',/)").Report();
    if (g.debug != 0)
        Line("(' DEBUGGING IS TURNED ON')").Report();
    Line("('  NDT  - PRINT DATA, DISTANCES AND DISPARITIES',T50,I5,' = ',A15)")
        .I(g.ndt)
        .A(Pad(g.ndt == 0 ? "DO NOT PRINT" : "DO PRINT"))
        .Report();
    Line("('  NPT  - PLOT RESULTS ',T50,I5,' = ',A15)").I(g.npt).A(Pad(g.npt == 0 ? "DO NOT PLOT" : "DO PLOT")).Report();
    Line("('  NPH  - PUNCH RESULTS ',T50,I5,' = ',A40)")
        .I(g.nph)
        .A(Pad(g.nph == 0   ? "DO NOT PUNCH"
               : g.nph == 1 ? "PUNCH DERIVED CONFIGURATION"
                            : "PUNCH INITIAL AND DERIVED CONFIGURATIONS"))
        .Report();
    if (g.nph > 0) {
        alscal_io::OpenOwnFormatted(alscal_io::kPunchUnit, "NPLT");
        g.punchOpened = true;
    }
    Line("(' INDATA- DATA INPUT UNIT NUMBER',T50,I5,' = ',A30)")
        .I(g.indata)
        .A(Pad(g.indata == 1 ? "READ DATA FROM CARDS" : "READ DATA FROM DISK OR TAPE"))
        .Report();
    Line("(' INITX - INITIAL STIMULUS COORDINATES',T50,I5,' = ',A20)").I(g.initx).A(Pad(InitText(g.initx))).Report();
    Line("(' INITXC- INITIAL COLUMN STIMULUS COORDINATES',T50,I5,' = ',A20)")
        .I(g.initxc)
        .A(Pad(InitText(g.initxc)))
        .Report();
    Line("(' INITW - INITIAL SUBJECT WEIGHTS',T50,I5,' = ',A20)").I(g.initw).A(Pad(InitText(g.initw))).Report();
    Line("(' INITWS- INITIAL STIMULUS WEIGHTS',T50,I5,' = ',A20)").I(g.initws).A(Pad(InitText(g.initws))).Report();
    Line("(////,' ALGORITHMIC OPTIONS-',/)").Report();
    Line("('  MAXIT- MAXIMUM NUMBER OF ITERATIONS',T50,I5,T58,'ITERATIONS (MAXIMUM)')").I(g.maxit).Report();
    Line("('  EPSI - CONVERGENCE CRITERION',T45,F10.7,' = MINIMUM SSTRESS IMPROVEMENT')").F(g.epsi).Report();
    Line("('  STMIN- MINIMUM SSTRESS',T45,F10.7,' = MINIMUM SSTRESS CUTOFF')").D(g.stmin).Report();
    if (g.noulb == 1)
        Line("('  NOULB- INITIAL MISSING DATA ESTIMATES',T50,I5,' = MEANS')").I(g.noulb).Report();
    else if (g.noulb == 0)
        Line("('  NOULB- INITIAL MISSING DATA ESTIMATES',T50,I5,' = ULBOUNDS')").I(g.noulb).Report();
    // Caps the tie blocks that PrepareOrder may store, and sizes slot 26. A matrix of 45 cells
    // gives 45, a large one 1000; other measurement levels store none.
    g.ndmx = g.ndtyp == 3 ? static_cast<int>(std::min<long long>(g.T, 1000)) : 0;
    if (g.ndtyp == 3)
        Line("('  NDMX - NUMBER OF CELLS FOR TIED OBSERVATIONS',T50,I5,T58,'CELLS')").I(g.ndmx).Report();
    // Tested after the echo, so the report still shows the options of a run that ends here, and
    // before Partition, which is then not run.
    if (g.nrow < 2) {
        Line("(/,' ALSCAL FATAL ERROR:  AT LEAST TWO STIMULI ARE NEEDED.')").Twice();
        errorFlag = 1;
        return;
    }
    Partition(g);
    errorFlag = 0;
}
