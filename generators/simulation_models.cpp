/*
 * Steps three systems of coupled difference equations forward in time and collects the states as
 * rows, one series per variable. Each model reads its fields into locals, returns early when a
 * count is refused, stores the initial state and then loops: increments from the old state, then
 * the new state with its limits or fluctuations, then a row. A GeneratorRun built from the hooks
 * is asked before each step whether to go on, and Named turns the finished series into output
 * columns. The two random models share one random source but keep a seeding flag each.
 */
#include "generators/simulation_models.h"

#include <cmath>

#include "generators/generator_run.h"
#include "numeric/TDataVerwaltenNew.h"
#include "numeric/missing_value.h"
#include "numeric/random_source.h"

namespace {

// Each random model seeds the source once, at its own first run.
bool gSchizophreniaSeedPending = true;
bool gGameAddictionSeedPending = true;

// The flag is passed by reference and cleared here, so each model seeds once on its own account:
// the first run of one model reseeds the shared source even if the other has already drawn from
// it.
void SeedOnFirstRun(bool& pending)
{
    if (pending) {
        pending = false;
        SeedRandomFromClock();
    }
}

// One coin: the fluctuation on an even draw, nothing on an odd one.
double Coin(double fluctuation) { return RandomDraw() % 2 == 0 ? fluctuation : 0; }

// k counts from 1 like the dialog's fields. A text without a number gives 0 and no refusal, so the
// model then runs with a zero coefficient.
double Field(const ModelFields& fields, int k) { return FieldNumber(fields.parameter[k]); }

double Square(double v) { return v * v; }

bool Finite(double v) { return !std::isnan(v) && std::isfinite(v); }

// Schizophrenia values outside the model's range show as missing.
double ShownValue(double v) { return (v > -10 && v < 99999) ? v : kMissingValue; }

// Pairs names and series by position, so the names in a call must stand in the order in which that
// model's append fills its rows. The series are moved out, which is why this is the last thing a
// model does with them.
GeneratorOutput Named(std::vector<const char*> names, std::vector<Series>& series, const GeneratorRun& run)
{
    GeneratorOutput out;
    for (std::size_t k = 0; k < names.size(); ++k)
        out.columns.push_back({names[k], std::move(series[k])});
    run.Note(out);
    return out;
}

}  // namespace

GeneratorOutput SchizophreniaModel(const ModelFields& fields, const GeneratorHooks& hooks)
{
    // Seeding comes before the settings are read, so a run that is refused below has already used
    // up the model's one seeding.
    SeedOnFirstRun(gSchizophreniaSeedPending);
    const double d = Field(fields, 1), p = Field(fields, 2), si = Field(fields, 3);
    const double bC = Field(fields, 4), bS = Field(fields, 5), bW = Field(fields, 6), bE = Field(fields, 7);
    const double bD = Field(fields, 8), F = Field(fields, 9);
    double C = Field(fields, 10), S = Field(fields, 11), W = Field(fields, 12), E = Field(fields, 13);
    double D = Field(fields, 14);
    const double dt = FieldNumber(fields.resolution);
    GeneratorOutput out;
    std::int64_t n = 0, s = 0;
    if (!ReadCount(fields.number, kNumberLabel, n, out) || !ReadCount(fields.startSavingAt, kStartSavingAtLabel, s, out))
        return out;
    // Only the five initial values are tested; the coefficients and dt are not.
    for (double v : {C, S, W, E, D})
        if (!Finite(v)) {
            out.status = GeneratorStatus::NotFinite;
            return out;
        }
    std::vector<Series> rows(5);
    // The array is a copy of the state, so replacing a value by the missing value changes the row
    // alone and the next step still computes with the real number.
    auto append = [&](bool shown) {
        const double v[5] = {C, S, W, E, D};
        for (int k = 0; k < 5; ++k)
            StoreValue(rows[k], shown ? ShownValue(v[k]) : v[k]);
    };
    // The initial row is stored whatever s is, and unfiltered. With n = 100 and s = 10 the series
    // get this row plus steps 10 to 110, which makes 102 values.
    append(false);
    GeneratorRun run(hooks, n + s);
    for (std::int64_t i = 1; i <= n + s && run.Continues(i - 1); ++i) {
        // Two draws per step in a fixed order, S before E, made even when F is 0. Swapping or
        // merging them would give another run from the same seed.
        const double fS = Coin(F);
        const double fE = Coin(F);
        // All five increments are computed before any is added, so every equation sees the state
        // at the start of the step. Adding C at once would feed the new C into the equation of S.
        const double dC = (S * p * C + C * d - C * bC * C) * dt;
        const double dS = (E * d * S + S * si + C * p * S - (D + W + S) * bS * S + fS) * dt;
        const double dW = (W * si + S * si * W + W * (E * si) + W * (D * p) - W * bW * W) * dt;
        const double dE = (E * d + E * si - (E + W) * bE * E + fE) * dt;
        const double dD = (C * d * D + D * p - D * bD * D) * dt;
        C += dC;
        S += dS;
        W += dW;
        E += dE;
        D += dD;
        if (i >= s)
            append(true);
        // The five rows grow together, so the first one speaks for all. Once it is full, further
        // steps could store nothing.
        if (WorkSeriesFull(rows[0]))
            break;
    }
    return Named({"Cog.Disord", "Stress", "Withdrawal", "Expressd E", "Delusion"}, rows, run);
}

GeneratorOutput GameAddictionModel(const ModelFields& fields, const GeneratorHooks& hooks)
{
    SeedOnFirstRun(gGameAddictionSeedPending);
    // One element more than needed, so that k[1] to k[8] match the field numbers; k[0] is never
    // set or read.
    double k[9];
    for (int j = 1; j <= 8; ++j)
        k[j] = Field(fields, j);
    double P = Field(fields, 9), T = Field(fields, 10), SC = Field(fields, 11), A = Field(fields, 12);
    double PL = Field(fields, 13), CE = Field(fields, 14), NE = Field(fields, 15);
    const double F = Field(fields, 16);
    const double dt = FieldNumber(fields.resolution);
    GeneratorOutput out;
    // Both stop fields are checked even when the switch is 0, so an unreadable stop step refuses a
    // run that would not use it.
    std::int32_t stopSwitch = 0, stopStep = 0;
    if (!FieldInteger(fields.parameter[17], stopSwitch))
        return Refused("Stop Playing 1=yes 0=no");
    if (!FieldInteger(fields.parameter[18], stopStep))
        return Refused("Stop Playing after n data points");
    std::int64_t n = 0;
    if (!ReadCount(fields.number, kNumberLabel, n, out))
        return out;

    std::vector<Series> rows(7);
    auto append = [&] {
        const double v[7] = {P, T, SC, A, PL, CE, NE};
        for (int j = 0; j < 7; ++j)
            StoreValue(rows[j], v[j]);
    };
    append();
    // Running peaks that scale SC and NE in the equation of NE. They start at 40 and 70 whatever
    // the initial values are, and rise only after a step has produced a higher value.
    double maxSC = 40, maxNE = 70;
    const double x = k[6] * k[2], h = k[7] * 0.5, q = k[7] * 4;
    GeneratorRun run(hooks, n);
    for (std::int64_t i = 0; i < n && run.Continues(i); ++i) {
        double dP = (CE * k[8] * P - (SC * k[1] + NE * k[3])) * dt;
        // A negative stop step never stops the playing.
        if (stopSwitch != 0 && stopStep >= 0 && i >= stopStep) {
            // P is overwritten before the other equations read it, so they react in the same step;
            // dP was computed from the old P and has to go as well. With a stop step of 5, steps 0
            // to 4 run normally and from step 5 on every stored P is 1.
            P = 1;
            dP = 0;
        }
        // The new values get their own variables until all seven are known, because each equation
        // must read the old state. The factors 0.1 here and 0.5 for A slow these two variables
        // against the others.
        double SCn = SC + (PL * k[3] + T * k[4] - CE * k[4] * CE + A * k[2]) * 0.1 * dt;
        double Tn = T + (A * k[2] - (P * k[8] + CE * k[8])) * dt;
        double Pn = P + dP;
        double An = A + (NE * k[2] + T * k[2] + PL * k[2] - CE * k[7] + SC * k[3]) * 0.5 * dt;
        double CEn = CE + (h * P * P - (NE * k[3] * SC + A * k[3])) * dt;
        double PLn = PL + (A * k[2] + NE * k[3] - CE * k[7]) * dt;
        // The product (1 - SC/maxSC) * (SC/maxSC) is largest when SC is half its peak: SC = 20
        // with a peak of 40 gives 0.25, from which k[5] is then taken.
        double NEn = NE + (k[2] / std::pow(NE / maxNE, x) + ((1 - SC / maxSC) * (SC / maxSC) - k[5]) * q * SC +
                           (A * k[2] - P * k[8])) *
                              dt;
        for (double* v : {&SCn, &Tn, &Pn, &An, &CEn, &PLn, &NEn})
            if (*v < 1)
                *v = 1;
        for (double* v : {&Pn, &Tn, &SCn, &An, &CEn, &NEn})
            if (*v > 200)
                *v = 200;
        if (PLn > 100)
            PLn = 100;
        // The peaks follow the already limited values, so from the next step on SC/maxSC and
        // NE/maxNE do not exceed 1.
        if (SCn > maxSC)
            maxSC = SCn;
        if (NEn > maxNE)
            maxNE = NEn;
        // The coin is added after the limits, so the upper limit has to be applied once more.
        CEn += Coin(F);
        if (CEn > 200)
            CEn = 200;
        P = Pn;
        T = Tn;
        SC = SCn;
        A = An;
        PL = PLn;
        CE = CEn;
        NE = NEn;
        append();
        if (WorkSeriesFull(rows[0]))
            break;
    }
    return Named({"Playing", "Trustwor", "SocialC", "Assert", "Planing", "CEmotions", "Needs"}, rows, run);
}

GeneratorOutput TherapyModel(const ModelFields& fields, const GeneratorHooks& hooks)
{
    double In = Field(fields, 1), Mo = Field(fields, 2), Su = Field(fields, 3), Em = Field(fields, 4);
    double Pr = Field(fields, 5);
    const double a = Field(fields, 6), c = Field(fields, 7), e = Field(fields, 8), m = Field(fields, 9);
    const double r = Field(fields, 10);
    const double dt = FieldNumber(fields.resolution);
    GeneratorOutput out;
    std::int64_t tau = 0, n = 0;
    // tau goes through the count reader because it is a number of rows, not a time: the delay in
    // model time is tau * dt.
    if (!ReadCount(fields.parameter[11], "tau (Steps)", tau, out) || !ReadCount(fields.number, kNumberLabel, n, out))
        return out;

    std::vector<Series> rows(5);  // In, Mo, Su, Em, Pr
    auto append = [&] {
        const double v[5] = {In, Mo, Su, Em, Pr};
        for (int j = 0; j < 5; ++j)
            StoreValue(rows[j], v[j]);
    };
    append();
    // These depend on the coefficients alone and are taken out of the loop.
    const double H = m + a + r;
    const double K1 = a * 400 * c, K2 = a * 50 * c, K3 = c * 400 * c;
    const double rm = r + m;
    const double rm2 = rm * rm, rm4 = rm2 * rm2;
    const double H2 = H * H, H4 = H2 * H2;
    GeneratorRun run(hooks, n);
    for (std::int64_t i = 0; i < n && run.Continues(i); ++i) {
        // Before step i the series hold rows 0 to i, so row i - tau is the state tau steps back
        // and tau = 0 reads the current one. During the first tau steps the initial row stands in:
        // with tau = 3, step 2 reads row 0 and step 5 reads row 2.
        std::int64_t j = i - tau;
        if (j < 0)
            j = 0;
        // Rows beyond the series (a negative delay) read as the missing value.
        const auto delayed = [&](const Series& s) {
            return j < static_cast<std::int64_t>(s.size()) ? SeriesElementKernels::GetValue(s, static_cast<int>(j))
                                                          : kMissingValue;
        };
        const double SuD = delayed(rows[2]), EmD = delayed(rows[3]), PrD = delayed(rows[4]);

        // G and K are powers that pass through 1 at the middle of the scale, G at Em = 50 and K at
        // Su = 50.
        const double G = std::pow(e, K2 - c * a * Em);
        const double K = std::pow(e, c * 50 - c * Su);
        const double dIn = (K3 * K / Square(1 / c + K) + K1 * G / Square(c / a + G) + c * a * Su) * dt;

        const double Q = std::pow(e, (Su - 50) * rm * 0.5);
        const double R = (Pr - 80) * 10 * (Pr - 80);
        // A Pr from 0 to 100 gives a V from -8000 to -100, so the limits below keep the divisions
        // by V away from 0. The initial Pr is used as typed in the first step.
        const double V = Pr * 79 - 8000;
        const double dMo = (std::pow(e, R / (V * V)) * (m * 711000) * (Pr * Pr - Pr * 16000 + 774400) / (V * V) +
                            Q * 100 * rm4 / Square(Q * 2 + rm)) *
                           dt;

        const double B = std::pow(e, -H / ((In - 50) * 3));
        const double Z = std::pow(e, -Em / 5);
        const double dSu = (c * 100 * m * Z - c * 50 * m * Em * Z + rm * SuD * 0.5 + Pr * -2 / (m + c) +
                            m * a * r * Mo + H4 * 100 / 3 * B / Square(B * (H / 3) + 1)) *
                           dt;

        const double Y = std::pow(e, m * Su - 10);
        const double dEm = (std::pow(e, R / V) * 900 * (Pr * 79 * Pr - Pr * 16000 + 7744400) / (V * (m * c) * V) -
                            m * 400 * Y / Square(Y + m) + EmD * (0.5 - c) * 2 + In * 5 / (r + c)) *
                           dt;

        const double U = std::pow(e, r * Su - 10);
        const double dPr = (r * 100 / (U + r) - 100 + (PrD / (m * 10) + Em / (c * 10))) * dt;

        In += dIn;
        Mo += dMo;
        Su += dSu;
        Em += dEm;
        Pr += dPr;
        // The limited values are what is stored, what the next step starts from and what the
        // delayed terms read later.
        for (double* v : {&In, &Mo, &Su, &Em, &Pr}) {
            if (*v < 0)
                *v = 0;
            if (*v > 100)
                *v = 100;
        }
        append();
        if (WorkSeriesFull(rows[0]))
            break;
    }
    return Named({"I", "M", "S", "E", "P"}, rows, run);
}
