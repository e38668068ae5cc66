#pragma once
// The main window's own analyses of marked columns and of columns picked in
// the modal dialogs "Fit Polynom" and "ROC": the forward DFT with its five
// strongest periods, the two polynomial fits, the ROC comparison, the linear
// gradient, permutation and Shannon entropies, bootstrap samples, the
// moving-window columns DC and F, the stacking of a block-structured sheet,
// the autocorrelation graph and the "Delete" script template. Each command
// reads the sheet, calls the workspace kernels, and writes the report and
// new columns; nothing is computed here that a kernel computes.

#include <cstdint>
#include <functional>
#include <vector>

#include "app/builtin_context.h"

class THexdraVer6Window;

class MainWindowAnalyses {
public:
    // criterion is the main window's fifth work vector, which only the
    // "Delete" template empties.
    MainWindowAnalyses(const BuiltinContext& context, THexdraVer6Window* sheet, Series& criterion);

    static std::vector<int> CommandIds();
    static bool Handles(int command);
    // Runs the command (a kernel's exception ends in a message box); false
    // for an id that is not one of this family.
    bool Run(int command);

    void CmForwardDft();
    void CmPolynomFitting();
    void CmPolynomSimplexFit();
    void CmRoc();
    // The ROC analysis of CmRoc once the three columns (1-based) are known.
    void RocOfColumns(int eventColumn, int firstPredictor, int secondPredictor);
    void CmCalculateGradient();
    void CmPermutationEntropy(int wordWidth);
    void CmShannonEntropy();
    void CmBootstrapSamples();
    void CmDynamicComplexityColumn();
    void CmFluctuationColumn();
    void CmStackBlocks();
    void CmAutocorrelationGraph();
    void CmDeleteTemplate();

    // Shows a curve in the series frame's time-series graph with a fixed
    // y range; the workspace's ShowSeries unless a test puts its own.
    std::function<void(const Series& curve, double yMin, double yMax)> showSeries;

    // Passes and names of the bootstrap samples.
    static constexpr int kBootstrapPasses = 500;

private:
    bool Dispatch(int command);
    // False (after "Too many columns. Sorry.") when `added` columns would not fit.
    // Room for `added` new columns of `cells` cells in all; says why not.
    void AddColumn(const Series& values, const std::string& name);

    BuiltinContext ctx_;
    THexdraVer6Window* sheet_;
    Series& criterion_;
};

class TKq7Window;
// Makes the family's commands live in the main window's response table.
void RegisterMainWindowAnalyses(TKq7Window& window);
