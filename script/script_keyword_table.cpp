/*
 * Holds the fixed list of script keywords, the rule by which each one recognises a script line,
 * and the handler that carries it out. The constructor lists the keywords without handlers;
 * registration then attaches handlers by exact keyword and cannot add entries. The program-wide
 * table is built and filled on first use and is read-only from then on.
 */
#include "script/script_keyword_table.h"

#include "script/commands/command_families.h"

namespace {

constexpr KeywordMatch S = KeywordMatch::kSubstring;
constexpr KeywordMatch W = KeywordMatch::kWholeLine;

// Builds an entry whose handler is still empty; Set or SetAll supplies it later.
ScriptKeyword K(const char* keyword, KeywordMatch match, const char* alternative = nullptr,
                const char* unless = nullptr)
{
    ScriptKeyword k{keyword, match, alternative, unless, ScriptHandler()};
    return k;
}

}  // namespace

// Comparison is exact, including case and blanks. A whole-line keyword ignores alternative and
// unless: "Mean" matches neither "MeanCorrelationWindow" nor "Mean" with a blank after it.
bool ScriptKeyword::Matches(std::string_view line) const
{
    if (match == KeywordMatch::kWholeLine)
        return line == keyword;
    // The exclusion is tested first and overrules both keyword and alternative. The entry
    // "SaveWorkSheet" thus declines a line with "SaveWorkSheetAs", which would otherwise match as
    // a substring and is left to its own entry.
    if (unless && line.find(unless) != std::string_view::npos)
        return false;
    return line.find(keyword) != std::string_view::npos ||
           (alternative && line.find(alternative) != std::string_view::npos);
}

ScriptKeywordTable::ScriptKeywordTable()
{
    // One line can satisfy several entries: "WordSpektralanalyse" also contains "Spektralanalyse",
    // and "Erweiterte WordGrafik" contains "WordGrafik" and "Grafik". The longer keyword stands
    // earlier in these cases, so keep that order for any search that takes the first match. A new
    // substring keyword should be checked against the entries after it for the same overlap.
    entries_ = {
        K("Verhulst", S),
        K("AppendSheet", S),
        K("DiffTime", S),
        K("Imputation", S),
        K("IF_Z-Transformation", S),
        K("IFStatInteger", S),
        K("IFCounting", S),
        K("Counting", S),
        K("MatchData", S),
        K("BNP", S),
        K("Rotate", S),
        K("Pause", S),
        K("Faktorstrukturvergleich", S),
        K("InputMatrix", S),
        K("EigenwertMatrix", S),
        K("OutputMatrix", S),
        K("TransponiereMatrix", S),
        K("ErzeugeMatrixM", S),
        K("FisherOhneRohdaten", S),
        K("BDS-Value", S),
        K("BDS-MovingWindow", S),
        K("GrammarComplexity", S),
        K("ZeroMean", S),
        K("StapelInMatrix", S),
        K("DatenblattLöschen", S),
        K("DeleteDatei", S),
        K("WordPhasenraumGrafik", S),
        K("SetzeDatenAt", W),
        K("Normiere", W),
        K("DatenblattSpeichern", S),
        K("SaveWorkSheet", S, nullptr, "SaveWorkSheetAs"),
        K("SaveWorkSheetAs", S),
        K("Saison", S),
        K("Trend", S),
        K("Polynom", S),
        K("ZentriereUmEreignis", W),
        K("SimpleVerschiebeEreignis", W),
        K("Rosenstein", W),
        K("D2/KQ7", W),
        K("Smoothing", S),
        K("Erweiterte WordGrafik", S),
        K("BDS", W),
        K("Anfügen", W),
        K("ShannonSpezialDiss", W),
        K("MutualInformation", W),
        K("CenterSheet", S),
        K("WordGrafik", S),
        K("WordSpektralanalyse", S),
        K("Öffnen", S, "Open"),
        K("Autokorrelation", S),
        K("Speichern", W),
        K("Löschen", W),
        K("Grafik", S),
        K("Sortieren", S),
        K("Intervalle", W),
        K("IntervalleSyntax", S),
        K("Dichotomisieren", S),
        K("Statistik", S),
        K("MeanCorrelationWindow", S),
        K("EuklidBetweenCases", W),
        K("FakRegress", W),
        K("Mean", W),
        K("SD", W),
        K("Max", S),
        K("Min", S),
        K("ValidN", S),
        K("Reliability", S),
        K("Insert Data", S),
        K("Change Data", S),
        K("Korrelieren_", S),
        K("LoescheZeile", S),
        K("Reload", S),
        K("LoescheSpalte", S),
        K("ZeileRausIf", S),
        K("SpalteRausIf", S),
        K("HexdraModel", S),
        K("Hexdra__", S),
        K("Time Lag", S),
        K("Kopiere Daten", S),
        K("Multiplizieren", S),
        K("Lineartransformation", S),
        K("Berechnungen Abschnittsweise", S),
        K("Korrelieren Abschnittsweise", S),
        K("Verteilungswert D", S),
        K("Dynamische Komplexität", S),
        K("Fluktuation F", S),
        K("Sinuskurve erzeugen", S),
        K("Spektralanalyse", S),
        K("ABS - Absolutwert", S),
        K("Natürlicher Logarithmus", S),
        K("Dekadischer Logarithmus", S),
        K("Interpolation", W),
        K("Z-Transformation", S),
        K("Ersetze", S),
        K("Replace", S),
        K("Mix", S),
        K("Zerlege eine Zeitreihe in Spalten", S),
        K("Resample", S),
        K("Zusammenfuegen", S),
        K("BildePermutNummer", S),
        K("Recurrence-Plot Kennwerte", S),
        K("AppendToOne", S),
        K("HPermutationGleitfenster", S),
        K("TalmoEntropieGleitfenster", S),
        K("Fluktuation-F", S),
        K("Verteilung-D", S),
        K("AbschKorrelieren", S),
        K("D2MovingWindow", S),
        K("FFT", W),
        K("Einlesen aus Arbeitsblatt", S),
        K("BOOLField", S),
        K("Euklid", S),
        K("Einfügen in Arbeitsblatt", S),
        K("MDS", S),
        K("Begrenze", S),
        K("Multiple Regression", S),
        K("QLTInterpolation", W),
        K("InsertZeile", W),
        K("QLTTestTime", W),
        K("QLTTest", W),
        K("Insert", W),
        K("QLTFac3", W),
        K("QLTISR", W),
        K("QLTDASS21", W),
        K("QLT", W),
        K("QLTTherapieerfolg", W),
        K("QLTTest_Missing", W),
        K("CorrelationIntegral", S),
        K("QLTFD", S),
        K("AllModels", W),
    };
}

// Looks for the keyword itself, not for a line that matches it, and replaces any handler already
// there. False means no such entry exists and the table is unchanged.
bool ScriptKeywordTable::Set(std::string_view keyword, ScriptHandler handler)
{
    for (ScriptKeyword& e : entries_)
        if (keyword == e.keyword) {
            e.handler = std::move(handler);
            return true;
        }
    return false;
}

// Replaces every handler, including those given through Set, so a Set meant to last must come
// afterwards. make sees each entry in table order, with its previous handler still in place.
void ScriptKeywordTable::SetAll(const std::function<ScriptHandler(const ScriptKeyword&)>& make)
{
    for (ScriptKeyword& e : entries_)
        e.handler = make(e);
}

// Exact lookup by keyword; Matches is not consulted, so "Open", a mere alternative of "Öffnen",
// yields null. The pointer refers into the table and is good only as long as the table lives.
const ScriptKeyword* ScriptKeywordTable::Find(std::string_view keyword) const
{
    for (const ScriptKeyword& e : entries_)
        if (keyword == e.keyword)
            return &e;
    return nullptr;
}

const ScriptKeywordTable& ScriptCommands()
{
    // The first call fills a local table completely before it becomes the shared one, so no caller
    // sees it half registered. Registration must work on the table it is passed: calling
    // ScriptCommands() from there would re-enter this initialisation, which is undefined
    // behaviour.
    static const ScriptKeywordTable table = [] {
        ScriptKeywordTable t;
        RegisterCommandFamilies(t);
        return t;
    }();
    return table;
}
