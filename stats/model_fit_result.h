#pragma once
// The result record shared by the logistic and the Cox regression fits.

// Every field 0 when the fit failed.
struct ModelFitResult {
    double NullMinus2LL = 0;
    double ModelMinus2LL = 0;
    double ChiSquare = 0;
    int Df = 0;
    double FitR = 0;
    double BootFitR = 0;
};

// A result counts as valid when both -2LLs are above 0.1 and the null -2LL is at most 1e20.
inline bool IsValidFit(const ModelFitResult& r)
{
    return r.NullMinus2LL > 0.1 && r.ModelMinus2LL > 0.1 && r.NullMinus2LL <= 1e20;
}
