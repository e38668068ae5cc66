/*
 * Holds the text blocks that the script editor inserts for its commands. BuildTemplates assembles
 * the table once, ScriptTemplates keeps it for the rest of the program, and FindScriptTemplate
 * looks up an entry by command id. ScriptTemplateText then turns an entry into text with CR LF
 * line ends. The macro skeleton stands apart from the table as finished text, with its line ends
 * already in it.
 */
#include "script/script_templates.h"

namespace {

// Lines are held as plain pointers, so every one must point to text that outlives the table, as
// string literals do. A label composed in a local std::string would dangle once this function
// returns. Three long templates are put together first and copied into the table below.
std::vector<ScriptTemplate> BuildTemplates()
{
    // Gives 18 lines: the keyword, one criterion column, 14 predictor columns and the two closing
    // lines. The order of the push_back calls is the order in the script; a value is read from the
    // start of its line and the label after it is only a comment, so the label cannot identify a
    // value that has moved.
    std::vector<const char*> regression = {"Multiple Regression", "?? Spalte Kriterium"};
    for (int i = 0; i < 14; ++i)
        regression.push_back("?? Spalte Prädiktor");
    regression.push_back("-1 IfSpalte");
    regression.push_back("0  IfWert");

    // Gives 11 lines, the keyword line and ten column lines that all point to the same literal.
    std::vector<const char*> resample = {"Resample (Spalten werden zeilenweise in Datensatz 1 kopiert)"};
    for (int i = 0; i < 10; ++i)
        resample.push_back("??  Item / Column");

    // Gives 22 lines: the keyword, the number of dimensions and ten pairs of columns, A and B, for
    // dimensions 1 to 10. Raising the limit named in the second line also needs further pairs in
    // kPairs.
    std::vector<const char*> euklid = {"Euklid", "1  Anzahl Dimensionen (1 bis 10)"};
    static const char* const kPairs[20] = {
        "??  Spalte 1A", "??  Spalte 1B", "??  Spalte 2A", "??  Spalte 2B", "??  Spalte 3A",
        "??  Spalte 3B", "??  Spalte 4A", "??  Spalte 4B", "??  Spalte 5A", "??  Spalte 5B",
        "??  Spalte 6A", "??  Spalte 6B", "??  Spalte 7A", "??  Spalte 7B", "??  Spalte 8A",
        "??  Spalte 8B", "??  Spalte 9A", "??  Spalte 9B", "??  Spalte 10A", "??  Spalte 10B"};
    euklid.insert(euklid.end(), std::begin(kPairs), std::end(kPairs));

    return {
        {11350, {"MDS",
                 "1 ndtyp -- Type (1 ratio, 2 intervall, 3 ordinal, 4 nominal)",
                 "0 nsim -- Form (0 SYMMETRIC-DISSIMILARITY, 1 SYMMETRIC-SIMILARITY, 2 ASYMMETRIC-DISSIMILARTY, "
                 "3 AS-DIS, 4 RECTANGULAR-DIS, 5 RECTANGULAR-SIM)",
                 "1 nps -- Ties (1 möglich 2 continuierliche Werte ohne Ties)",
                 "1 nwc -- MEASUREMENT CONDITIONALITY (1 MATRIX CONDITIONAL, 2 ROW CONDITIONAL, 3 UNCONDITIONAL)",
                 "0 nwe -- Modell (0 SIMPLE EUCLIDIAN, 1 INDIVIDUAL DIFFERENCES, 2 MULTIPROCESS ASYMMETRIC, "
                 "3 MULTIPROCESS ASYMMETRIC, 4 GENERALIZED EUCLIDEAN)",
                 "2 ndim -- Maximum dimension",
                 "2 ndmn -- Minimum Dimension",
                 "1 nnc -- NONNEGATIVITY RESTRICTIONS",
                 "500 maxit MAXIMUM NUMBER OF ITERATIONS",
                 "0 ndir NUMBER OF GEMSCAL DIRECTIONS",
                 "0 ndt -- Print Input Data",
                 "0 npt -- Print und Plot (0 No, 1 PLOT SPACES AND OVERALL FIT,2 ALSO PLOT TRANSFORMATION AND FIT "
                 "FOR EVERY PARTITION)",
                 "0 nph -- PUNCH RESULTS (0 Do not punch, 1 PUNCH DERIVED CONFIGURATION, 2 PUNCH INITIAL AND "
                 "DERIVED CONFIGURATION)",
                 "1 initx -- Print initial stimulus coordinates",
                 "0.0001 epsi ITERATION CONVERGENCE CRITERION",
                 "0.005 stmin MINIMUN S-STRESS"}, 1},
        {11270, {"Zerlege eine Zeitreihe in Spalten", "??  Datensatznummer", "??  Spaltenzahl"}, 2},
        {11153, {"Insert Data", "??  Datensatznummer (Eingabe)", "{", "??  Daten", "}"}, 1},
        {11152, {"Change Data", "??  Datensatznummer (Eingabe)", "??  Position des Datnpunktes",
                 "??  Neuer Meßwert"}, 1},
        {11151, {"Korrelieren_", "??  Datensatznummer (X)", "??  Datensatznummer (Y)", "-1  Start", "-1  Ende",
                 "0  Time-Lag (x)", "0  Time-Lag (y)", "0  Missing (1 = ja)", "0  Misswert",
                 "1  Ausgabe (1: normal; 0: sparsam)"}, 1},
        {11150, {"Time Lag", "??  Datensatznummer (X)", "1  Ausgabe der Ergebnisse (1 im Dialog; 0 kein Dialog)"}, 1},
        {11149, {"Kopiere Daten", "??  Datensatznummer (Ziel)", "??  Datensatznummer (Quelle)", "-1  Start",
                 "-1  Ende"}, 1},
        {11148, {"Multiplizieren", "??  Datensatznummer (1. Multiplikant)", "??  Datensatznummer (2. Multiplikant)",
                 "??  Datensatznummer (Ergebnis)"}, 1},
        {11147, {"Lineartransformation", "??  Datensatznummer", "??  Multiplikant", "??  Adittive Konstante"}, 1},
        {11146, {"Berechnungen Abschnittsweise", "??  Datensatznummer (Quelle)", "??  Datensatznummer (Ziel)",
                 "??  Breite des Abschnittes", "??  Ausgabe (1: Mittelwert; 2: Streuung; 3: Min; 4:Max)",
                 "1  Überlappender Abschnitt (1: ja; 0: nein)", "0  Missing (1: ja; 0: nein)", "0  Missing Wert",
                 "0  Nicht überlappende Abschnitte verlängern (1: ja; 0: nein)", "1  Verschiebung"}, 1},
        {11145, {"Korrelieren Abschnittsweise (Y und X sind mit Datensatz 1 und 2 festgelegt)",
                 "??  Datensatznummer (Ziel)", "??  Time-Lag, Verschiebung", "??  Breite des Abschnittes"}, 1},
        {11181, {"ABS - Absolutwert", "??  Datensatznummer"}, 1},
        {11185, {"Dekadischer Logarithmus", "??  Datensatznummer"}, 1},
        {11183, {"Natürlicher Logarithmus", "??  Datensatznummer"}, 1},
        {11369, {"Recurrence-Plot Kennwerte", "1  Spalte als Zeitreihe einlesen", "1  Start (1: Anfang)",
                 "-1 Ende (-1: alles)", "1  Vektor-Spacing", "1  Time-Lag", "3  Dimension",
                 "0.05  Prozent Nachbarschaft"}, 1},
        {11180, {"Sinuskurve erzeugen", "??  Datensatznummer (Ziel)", "??  Frequenz", "??  Amplitude", "??  N"}, 1},
        {11187, {"Spektralanalyse", "??  Datensatznummer (Quelle)", "??  Datensatznummer (Ziel)"}, 1},
        {11195, {"Interpolation", "Datensatznummer 1 enthält x; Datensatznummer 2 enthält y; Datensatznummer 3 Ergebnis",
                 "??  Schrittweite", "0  FirstDerStart", "0  FirstDerEnd",
                 "0  Felende Werte nur durch Konstante ersetzen (0=nein; 1=ja)", "0  Konstante"}, 1},
        {11199, {"Z-Transformation", "??  Datensatznummer", "0  Missing (0:nein, 1:ja)", "0  Missing Wert"}, 1},
        {11201, {"Ersetze", "??  Datensatznummer (Vergleich)", "??  Datensatznummer (hier wird ersetzt)",
                 "??  1:< 2:> 3:=", "??  Zu ersetzender Wert", "??  Ersatz Wert"}, 1},
        {11203, {"Mix", "??  Datensatznummer"}, 1},
        {11208, {"WordGrafik", "??  Dateiname"}, 1},
        {11210, {"WordSpektralanalyse", "??  Dateiname"}, 1},
        {11212, {"MutualInformation", "??  Dateiname", "80  Maximum Tau", "0  Methode (0 oder 1)"}, 1},
        {11215, {"Erweiterte WordGrafik", "??  Dateiname", "0  Datenbereich Minimum", "0  Datenbereich Maximum",
                 "0  Ausgabestil (0:Linie; 1:Kästchen)", "0  Mittelwertslinie (0:aus; 1:ein)",
                 "0  Streuungslinie (0:aus; 1:ein)", "0  Missings (0:aus; 1:ein)", "0  Missing Wert"}, 1},
        {11219, {"Smoothing", "??  Item", "1 Number of Iterations (has to be >=1)"}, 1},
        {11223, {"WordPhasenraumGrafik", "??  Dateiname", "0   Time Lag (0: Mutual Information)",
                 "1   3-D Darstellung (0: nein, 1: ja)", "1   Punkte verbinden (0: nein, 1: ja)",
                 "1   Ansicht1 (0: nein, 1: ja)", "1   Ansicht2 (0: nein, 1: ja)", "1   Ansicht3 (0: nein, 1: ja)",
                 "1   Ansicht4 (0: nein, 1: ja)", "1   Ansicht5 (0: nein, 1: ja)"}, 1},
        {11263, {"Einlesen aus Arbeitsblatt", "1  Spalte einlesen", "1  in Datensatz", "1  Start (1: Anfang)",
                 "-1 Ende (-1: alles)"}, 2},
        {11261, {"Einfügen in Arbeitsblatt", "1  Datensatz", "?? Spaltenname"}, 2},
        {11251, euklid, 2},
        {11296, {"Polynom", "1  Spalte für y einlesen", "1  Start (1: Anfang)", "-1 Ende (-1: alles)"}, 2},
        {11298, {"Lyapunov", "1  Spalte als Zeitreihe einlesen", "1  Start (1: Anfang)", "-1 Ende (-1: alles)",
                 "1  Time Lag", "6  Einbettungsdimension", "8  Gridresolution"}, 2},
        {11299, {"GrammarComplexity", "1  Spalte als Zeitreihe einlesen", "1  Start (1: Anfang)",
                 "-1 Ende (-1: alles)", "-1  Anzahl Intervalle (-1: keine)", "50  Surrogate", "2  Ordnung Start",
                 "3  Ordnung Ende"}, 1},
        {11303, regression, 1},
        {11306, {"FFT", "??  Item / Column"}, 0},
        {11171, resample, 1},
        {11323, {"ShannonGleitfenster", "??  Item / Column", "?? Fensterbreite"}, 1},
        {11327, {"HPermutationGleitfenster", "??  Item / Column", "?? Ordnung", "?? Fensterbreite",
                 "?? significant digits (<=10)"}, 1},
        {11329, {"D2/KQ7", "??  Item / Column", "2   Min Embeding Dimension", "20  Max Embeding Dimension",
                 "0   Time Lag (0: Mutual Information)", "1   Vector Spacing",
                 "0   Adjusted Vector Spacing (0: no, 1: yes)", "60  KQ7 Number of Focus Points",
                 "-1  Min Scaling Region (if min=max, D2 is calculated in order to identify best scaling region)",
                 "-1  Max Scaling Region",
                 "2  Method (1: only D2, 2: D2 and KQ7, 3: only KQ7 (Scaling region must be defined))",
                 "0  Smoothing (0: no, number of iterative smoothings)"}, 1},
    };
}

}  // namespace

const std::vector<ScriptTemplate>& ScriptTemplates()
{
    // Built on the first call and never changed afterwards, so references to it and pointers to
    // its entries stay valid until the program ends.
    static const std::vector<ScriptTemplate> templates = BuildTemplates();
    return templates;
}

// Searches from the front because the ids are not in sorted order; if an id were entered twice,
// the first entry would win. An id without an entry gives null, for example 11358, whose text is
// kMacroSkeleton, so callers have to test the result.
const ScriptTemplate* FindScriptTemplate(int command)
{
    for (const ScriptTemplate& t : ScriptTemplates())
        if (t.command == command)
            return &t;
    return nullptr;
}

std::string ScriptTemplateText(const ScriptTemplate& t)
{
    std::string text;
    // The last line gets its line end too, so text appended afterwards starts on a line of its
    // own.
    for (const char* line : t.lines) {
        text += line;
        text += "\r\n";
    }
    for (int i = 0; i < t.emptyLinesAfter; ++i)
        text += "\r\n";
    return text;
}

// One literal made of many pieces, so each piece must carry its own CR LF; a piece without it
// would run into the next line. The steps build on each other: clear all data sets, read two
// columns into data sets 1 and 2, replace values, and insert a data set into the worksheet. The
// blocks after the first repeat lines of templates 11263, 11201 and 11261 by hand, so a change to
// those has to be made here as well. The extern declaration in the header gives this const pointer
// external linkage; without the include it would be local to this file.
const char* const kMacroSkeleton =
    "//Start Makro\r\n"
    "\r\n"
    "Löschen\r\n"
    "-1  Datensatznummer (Löschen, -1: Alles)\r\n"
    "\r\n"
    "Einlesen aus Arbeitsblatt\r\n"
    "??  Spalte einlesen\r\n"
    "1  in Datensatz\r\n"
    "1  Start (1: Anfang)\r\n"
    "-1 Ende (-1: alles)\r\n"
    "\r\n"
    "Einlesen aus Arbeitsblatt\r\n"
    "??  Spalte einlesen\r\n"
    "2  in Datensatz\r\n"
    "1  Start (1: Anfang)\r\n"
    "-1 Ende (-1: alles)\r\n"
    "\r\n"
    "Ersetze\r\n"
    "??  Datensatznummer (Vergleich)\r\n"
    "??  Datensatznummer (hier wird ersetzt)\r\n"
    "??  1:< 2:> 3:=\r\n"
    "??  Zu ersetzender Wert\r\n"
    "??  Ersatz Wert\r\n"
    "\r\n"
    "Einfügen in Arbeitsblatt\r\n"
    "??  Datensatz\r\n"
    "?? Spaltenname\r\n"
    "\r\n"
    "//Ende Makro\r\n";
