/*
 * Builds the fixed rows once and finds the row that a selected text means. The lookup has two
 * stages: the text is searched for the names of one of two ordered lists, and the name found is
 * then matched exactly against the rows. A name in those lists therefore has to equal the list
 * text of a row letter for letter, or the lookup ends with null.
 */
#include "generators/GeneratorModel.h"

#include <cmath>
#include <cstdio>

namespace {

// Formats (sqrt(5) - 1) / 2 with 14 decimals, giving 0.61803398874989; with the terminating zero
// that takes 17 of the 32 characters.
std::string GoldenRatioText()
{
    char text[32];
    std::snprintf(text, sizeof text, "%.14lf", (std::sqrt(5.0) - 1) * 0.5);
    return text;
}

std::vector<GeneratorModel> BuildModels()
{
    const std::vector<ParameterField> lorenz = {{"r", "29"}, {"sigma", "10"}, {"b", "2.6666667"}};
    // The order of the added fields is binding: LorenzRungeKutta reads r(min), r(max) and r(step)
    // as fields 4, 5 and 6, behind the three that the Lorenz rows share.
    std::vector<ParameterField> lorenzRk = lorenz;
    lorenzRk.insert(lorenzRk.end(), {{"r(min)", ""}, {"r(max)", ""}, {"r(step)", ""}});
    // A field's place in its row is the number under which the generator reads it, counted from 1:
    // in the Henon row a is the third entry, and HenonMap takes it from parameter[3]. Moving an
    // entry needs the same change there.
    return {
        {"Verhulst",
         {{"x(0)", "0.6"}, {"r", "3.99"}, {"r(min)", ""}, {"r(max)", ""}, {"r(step)", ""}, {"Moving Window", ""},
          {"Order", ""}, {"1=Z-Transformation", ""}, {"1=Dranholt", ""}, {"Significant Digits", ""}},
         "1000", "500", "", "", "Verhulst-Equation\r\nx(n+1) = rx - rx^2", ModelKind::Verhulst},
        {"Henon", {{"x(0)", "0.6"}, {"y(0)", "0.2"}, {"a", "1.4"}, {"b", "0.3"}}, "1000", "500", "", "",
         "Henon-Equation\r\nx(n+1) = y - ax^2\r\ny(n+1)= bx", ModelKind::Henon},
        {"Lorenz finite difference equation", lorenz, "10000", "5000", "5", "0.005", "Lorenz-System\r\n",
         ModelKind::LorenzEuler},
        {"Lorenz Mid-Point-Method", lorenz, "10000", "5000", "5", "0.005", "Lorenz-System\r\n",
         ModelKind::LorenzMidpoint},
        {"Lorenz Runge-Kutta-Method", lorenzRk, "10000", "5000", "5", "0.005", "Lorenz-System\r\n",
         ModelKind::LorenzRungeKutta},
        {"Roessler", {{"a", "0.38"}, {"b", "0.3"}, {"c", "4.5"}}, "40000", "5000", "5", "0.005",
         "R\xC3\xB6ssler-System\r\n", ModelKind::Roessler},
        {"Arnold's Cat Map", {{"sigma", "1.7"}}, "30000", "1000", "", "",
         "Arnold's Cat Map\r\nx(n+1) = x(n) + Y(n) + (sigma)*cos(2PI*y(n)) , mod 1\r\ny(n+1) = x(n) + 2y(n) , mod 1",
         ModelKind::ArnoldCatMap},
        {"SNA", {{"w", GoldenRatioText()}, {"lambda", "1.5"}}, "30000", "1000", "", "",
         "SNA\r\nStrange Non-chaotic Attrctor", ModelKind::Sna},
        {"Additive Sinus",
         {{"Frequency 1", "6"}, {"Amplitude 1", "10"}, {"Frequency 2", "0.15"}, {"Amplitude 2", "2.5"}}, "10000",
         "500", "", "0.01", "Sinus-Time Series\r\nSummation of two series", ModelKind::AdditiveSinus},
        {"Sinus", {{"Frequency", "1"}, {"Amplitude", "10"}}, "1000", "0", "", "0.01", "Sinus-Time Series\r\n",
         ModelKind::Sinus},
        {"Circle Map", {{"omega", "0.7"}, {"k", "1.7"}}, "10000", "1000", "", "", "Circle Map\r\nTorus, projected on a map",
         ModelKind::CircleMap},
        {"Schizophrenia Model I (Dranek et al. 1992)",
         {{"Diffuseness", "0.055"}, {"Dopamin", "0.041"}, {"Social Incompetence", "0.034"}, {"Beta C", "0.050"},
          {"Beta S", "0.030"}, {"Beta W", "0.100"}, {"Beta E", "0.009"}, {"Beta D", "0.080"},
          {"Fluktuationen", "0.000"}, {"Cog.Disorder", "7"}, {"Stress", "6"}, {"Withdrawal", "1"},
          {"Expressed Emo", "18"}, {"Delusion", "1"}},
         "200", "1", "1", "1", "Schoziphrenia Simulation (Dranholt et al. 1992)\r\n", ModelKind::Schizophrenia},
        {"Game addiction",
         {{"k1", "0.06"}, {"k2", "0.025"}, {"k3", "0.02"}, {"k4", "0.1"}, {"k5", "0.15"}, {"k6", "80"},
          {"k7", "0.035"}, {"k8", "0.080"}, {"Playing", "10"}, {"Trustworthiness", "50"}, {"Social Contacts", "40"},
          {"Assertiveness", "80"}, {"Planing", "90"}, {"Critical Emotions", "20"}, {"Needs", "70"},
          {"Fluctuations", "5"}, {"Stop Playing 1=yes 0=no", "0"}, {"Stop Playing after n data points", "75"}},
         "150", "1", "1", "1", "Schizophrenia Simulation (Dranholt et al. 1992)\r\n", ModelKind::GameAddiction},
        {"Therapy(Dranholt 2014)",
         {{"Insight", "1"}, {"Motivation", "1"}, {"Success", "1"}, {"Emotions", "1"}, {"Problems", "1"},
          {"a", "0.100"}, {"c", "0.100"}, {"e", "0.100"}, {"m", "0.100"}, {"r", "0.100"}, {"tau (Steps)", "0"}},
         "2000", "1", "1", "0.1", "Therapy (Dranholt 2014)\r\n", ModelKind::Therapy},
    };
}

const GeneratorModel* ByListText(const std::string& listText)
{
    for (const GeneratorModel& m : GeneratorModels())
        if (m.listText == listText)
            return &m;
    return nullptr;
}

}  // namespace

std::span<const GeneratorModel> GeneratorModels()
{
    // Initialised at the first call, and only once even with several threads. The vector is not
    // changed afterwards, so the span and pointers to its rows stay valid until the program ends.
    static const std::vector<GeneratorModel> models = BuildModels();
    return models;
}

const GeneratorModel* FindGeneratorModel(const std::string& selectedText, bool fill)
{
    static const char* const fillOrder[] = {
        "Henon", "Verhulst", "Therapy(Dranholt 2014)", "Schizophrenia Model I (Dranek et al. 1992)",
        "Game addiction", "Lorenz Mid-Point-Method", "Lorenz Runge-Kutta-Method",
        "Lorenz finite difference equation", "Roessler", "Arnold's Cat Map", "SNA", "Circle Map", "Additive Sinus",
        "Sinus"};
    static const char* const runOrder[] = {
        "Verhulst", "Henon", "Lorenz finite difference equation", "Lorenz Mid-Point-Method",
        "Lorenz Runge-Kutta-Method", "Roessler", "Arnold's Cat Map", "SNA", "Additive Sinus", "Sinus", "Circle Map",
        "Schizophrenia Model I (Dranek et al. 1992)", "Game addiction", "Therapy(Dranholt 2014)"};
    // Only the first 99 bytes count; a name that runs past them is not found.
    const std::string text = selectedText.substr(0, 99);
    // The first name in list order wins, not the one that stands first in the text: a text holding
    // both Henon and Verhulst gives Henon for filling and Verhulst for running. Additive Sinus has
    // to stay ahead of Sinus in both lists, because it contains that word.
    for (const char* name : fill ? std::span<const char* const>(fillOrder) : std::span<const char* const>(runOrder))
        if (text.find(name) != std::string::npos)
            return ByListText(name);
    return nullptr;
}
