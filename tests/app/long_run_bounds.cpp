/*
 * Builds two constant tables that pair each user action, such as a menu command, a dialog button,
 * a script keyword or a window control, with a sentence on how long it runs and why that is
 * bounded. Both tables are filled the same way: one helper call per group gives a single text to a
 * list of items. A table is made on the first call of its function and handed out by reference
 * afterwards. The first holds actions with a known limit, the second those seen to run long that
 * have no row yet. Nothing here measures or enforces a time; the figures are plain text.
 */
#include "long_run_bounds.h"

#include <initializer_list>

// Times were taken once on this 8-core machine while other work ran on it;
// "10^6 values" is a column of a million values, the size of a long
// monitoring series and the sheet's limit of rows. "Longest piece" is the
// CPU time between two services of the event queue, as the responsiveness
// rows measure it; "run" the whole command's. The items are named as the
// coverage check names them.

namespace {

// Spreads one text over a group of items, so that a figure shared by many commands is written
// once. It serves both tables because each entry type can be brace-initialised from an item and a
// text, in that order. Entries are appended in the order written and are not compared with those
// already there, so an item listed in two groups would give two entries.
template <class Entry>
void Add(std::vector<Entry>& all, const char* text, std::initializer_list<const char*> items)
{
    // Item and text are both plain C strings, so the compiler would accept them swapped; the order
    // here has to follow the order of the entry's members. A group of three items gives three
    // entries with the same text, and an empty group gives none.
    for (const char* item : items)
        all.push_back(Entry{item, text});
}

}  // namespace

// Work bounded by a limit the program sets, with the longest time seen there.
const std::vector<LongRunBound>& LongRunBounds()
{
    // A function-local static: the lambda runs once, on the first call, and the language makes
    // concurrent first calls wait for it. Building inside a lambda lets the vector be const for
    // all readers although it takes many steps to fill.
    static const std::vector<LongRunBound> all = [] {
        std::vector<LongRunBound> a;
        // An item names the place and then the command. What a button inside an opened dialog does
        // is a separate item, written as the command, then ">", the dialog and the control, so the
        // bound here covers only the opening.
        Add(a, "opens a dialog beside the sheet and returns; what the dialog runs is covered by its buttons (under 0.01 s with two columns of 10^6 values (load about 10 on 8 cores))",
            {"main 10842", "main 11169", "main 11189", "main 11197", "main 11225", "main 11237", "main 11257", "main 11259", "main 11265", "main 11275", "main 11302", "main 11345", "main 11354", "main 11367", "main 11403", "main 11417", "main 11418", "main 40002", "main 11271", "main 11273", "main 11310", "main 11312", "main 11344", "main 11362", "main 11402", "main 11427", "main 11431", "main 11288", "main 11290", "main 11291", "main 11293", "main 11351", "main 11352", "main 11353", "main 11357", "main 11423", "main 11426", "main 11474"});
        // Modal dialogs: the time the user spends in them is not work of the command, and the run
        // they start is accounted for under their Start or OK.
        Add(a, "opens its dialog modally; the run is that of the dialog's Start, covered as its button, or of its OK, which fits one column (under 0.01 s at 10^6 values (load about 10 on 8 cores))",
            {"main 11205", "main 11396", "main 11253", "main 11255"});
        // Control 1 closes the dialog in these paths, but not everywhere: in dialog 50019, opened
        // by main 11265, it evaluates the formula and has its own entry further down. Check what
        // the control does before adding a path to this group.
        Add(a, "closes the dialog; its analyses run from its own buttons (its close query only asks a run to stop) (under 0.01 s)",
            {"main 10842 > dialog 50003 1", "main 11169 > dialog 50023 1", "main 11189 > dialog 50005 1", "main 11191 > dialog 50006 1", "main 11197 > dialog 50007 1", "main 11217 > dialog 50009 1", "main 11225 > dialog 50010 1", "main 11237 > dialog 50012 1", "main 11257 > dialog 50015 1", "main 11302 > dialog 50022 1", "main 11367 > dialog 50027 1", "main 11403 > dialog 50028 1", "main 11417 > dialog 50343 1", "main 11418 > dialog 50344 1", "main 40002 > dialog 50345 1", "main 11167 > dialog 50011 1", "main 11168 > dialog 50011 1", "main 11271 > dialog 50011 1", "main 11273 > dialog 50011 1", "main 11310 > dialog 50011 1", "main 11312 > dialog 50011 1", "main 11344 > dialog 50011 1", "main 11362 > dialog 50011 1", "main 11402 > dialog 50011 1", "main 11427 > dialog 50011 1", "main 11431 > dialog 50011 1", "main 11288 > dialog 50021 1", "main 11290 > dialog 50021 1", "main 11291 > dialog 50021 1", "main 11293 > dialog 50021 1", "main 11351 > dialog 50021 1", "main 11352 > dialog 50021 1", "main 11353 > dialog 50021 1", "main 11357 > dialog 50021 1", "main 11423 > dialog 50021 1", "main 11426 > dialog 50021 1", "main 11474 > dialog 50021 1"});
        // Only the flip of the setting is bounded here; the cost does not depend on the size of
        // the sheet.
        Add(a, "option toggle: flips one setting (under 0.01 s)",
            {"main 11364", "main 11365", "main 11366", "main 40003"});
        Add(a, "does nothing (under 0.01 s)",
            {"main 40020"});
        Add(a, "clears three work vectors (under 0.01 s)",
            {"main 23510"});
        Add(a, "starts a new report file (under 0.01 s)",
            {"main 40001"});
        Add(a, "cancels the case selection and writes one line (under 0.01 s)",
            {"main 11473"});
        // The companion is a process of its own, so its running time does not hold up this
        // program's event queue; the bound is for the start alone.
        Add(a, "starts the companion program as a process of its own, or says it is missing (under 0.01 s)",
            {"main 11249"});
        Add(a, "deletes one template file (under 0.01 s)",
            {"main 11165"});
        // The number of points is set by the lags of the run before, not by the length of the
        // column, which is why a long series does not change this figure.
        Add(a, "shows the autocorrelation curve of the last run in a graph: at most the lags of that run (under 0.01 s)",
            {"main 40019"});
        // The cost grows with the file, so the bound rests on the limit of 10^6 values and not on
        // the command being short by nature.
        Add(a, "asks for a series file and reads one column of it: a file of 10^6 values, longest piece 0.05 to 0.07 s, run 0.05 to 0.13 s CPU (load about 26 to 32 on 8 cores)",
            {"main 11163"});
        // The longest piece is roughly half of the run here, so making the text is cut into only a
        // few pieces; a change that adds work per value shows up directly in the wait.
        Add(a, "writes the one marked column to a text file, its text made while messages are served: 10^6 values, longest piece 0.12 to 0.19 s, run 0.28 to 0.35 s CPU (load about 26 on 8 cores)",
            {"main 11401", "main 11268"});
        // The limit is on stimuli, not rows: 100 stimuli mean a table of 100 x 100, or 10,000
        // cells, however many rows the sheet could hold.
        Add(a, "scales the sheet's square proximity table by ALSCAL: at most 100 stimuli by the scaling engine's limits (refused at once for a sheet that is not square); 100 stimuli: longest piece 0.017 s, run 0.02 s CPU (load about 8 on 8 cores)",
            {"main 11349"});
        Add(a, "says that the help cannot be shown (under 0.01 s)",
            {"app 2001"});
        Add(a, "shows the about box (under 0.01 s)",
            {"app 2009"});
        // Each template is a few lines of fixed size, independent of the data in the sheet. Script
        // commands stand as items of their own, apart from the keywords a finished script runs.
        Add(a, "puts a command template into the editor: a few lines (under 0.01 s)",
            {"script 11145", "script 11146", "script 11147", "script 11148", "script 11149", "script 11150", "script 11151", "script 11152", "script 11153", "script 11171", "script 11180", "script 11181", "script 11183", "script 11185", "script 11187", "script 11195", "script 11199", "script 11201", "script 11203", "script 11208", "script 11210", "script 11212", "script 11215", "script 11219", "script 11223", "script 11251", "script 11261", "script 11263", "script 11270", "script 11296", "script 11298", "script 11299", "script 11303", "script 11306", "script 11323", "script 11327", "script 11329", "script 11350", "script 11369"});
        Add(a, "puts a template file into the editor (a file of a few hundred lines, under 0.01 s)",
            {"script 11229"});
        // Same text as the group of main 40020 above. Groups have no meaning beyond the shared
        // text, so two groups may carry equal ones.
        Add(a, "does nothing (under 0.01 s)",
            {"script 11231"});
        Add(a, "puts a file name into the editor after a file question (under 0.01 s)",
            {"script 11233", "script 11235"});
        Add(a, "puts a macro skeleton into the editor (under 0.01 s)",
            {"script 11358"});
        // Drawing is limited by what one screen shows, so moving about in a sheet of 10^6 rows
        // costs no more than in a short one.
        Add(a, "moves the cell cursor or scrolls the grid: one screen of cells drawn (under 0.01 s)",
            {"sheet 101", "sheet 102", "sheet 103", "sheet 104", "sheet 105", "sheet 106", "sheet 109", "sheet 110", "sheet 112", "sheet 113", "sheet 114", "sheet 115"});
        Add(a, "marks or unmarks a column (under 0.01 s)",
            {"sheet 111"});
        // Measured in two shapes, many short columns (200 x 10^5, that is 2 x 10^7 values) and a
        // few long ones (2 x 10^6), because a cost per column and a cost per value show up in
        // different shapes.
        Add(a, "empties the sheet (under 0.01 s, 200 columns of 10^5 values or two of 10^6) (load about 10 to 33 on 8 cores)",
            {"sheet 400", "sheet 108"});
        Add(a, "renames a column after a question (under 0.01 s)",
            {"sheet 11394"});
        Add(a, "deletes marked columns: the store drops whole columns (under 0.01 s, 200 columns of 10^5 values or two of 10^6) (load about 10 to 33 on 8 cores)",
            {"sheet 11395", "sheet 11173", "sheet 11175"});
        // A value found nowhere is the worst case, since the pass then runs on to the end instead
        // of stopping at a hit. Command 7657 is reachable from the sheet and from the main window,
        // and each place needs its own item.
        Add(a, "searches or replaces one value, asked in a modal dialog: one pass over the cells from the cursor (a value found nowhere: longest piece 0.013 to 0.014 s for two columns of 10^6 values, 0.03 to 0.04 s (run 0.04 to 0.06 s CPU) for 200 columns of 10^5) (load about 11 on 8 cores)",
            {"sheet 404", "sheet 405", "sheet 7657", "main 7657"});
        // A load has no Stop because the sheet must end up either fully read or unchanged. Whoever
        // adds one has to keep that rule, so that a stopped load leaves the old sheet in place.
        Add(a, "reads a work-sheet file in pieces on worker threads while the interface thread shows progress and pumps messages; no Stop, as a load is whole or leaves the sheet as it was (0.3 s for 200 columns of 10^5 values (load about 10 on 8 cores); Reload re-measured: longest piece 0.04 to 0.09 s, run 0.56 to 0.9 s CPU for 200 columns of 10^5 values, 0.03 to 0.05 s (run 0.15 s) for two of 10^6 (load about 26 to 33 on 8 cores))",
            {"sheet 11238", "sheet 401", "sheet 403", "sheet 11279"});
        // The sync to the disk can block for long on its own, so it runs as a pumped step beside
        // the sliced writing; called directly, it would freeze the window at the end of a save.
        Add(a, "writes the sheet with progress that pumps messages, its blocks written in slices between services and its sync to the disk as a pumped step; no Stop, as a save is whole or leaves the old file (longest piece 0.13 to 0.14 s, run 2.7 to 3.7 s CPU for 200 columns of 10^5 values; 0.02 to 0.03 s, run 0.15 to 0.2 s for two of 10^6) (load about 27 on 8 cores)",
            {"sheet 11241", "sheet 402", "sheet 11278"});
        Add(a, "imports a QLT or SPSS file with the work-sheet reader's progress: a QLT export of 10^6 lines (34 MB), longest piece 0.19 s, run 1.0 s CPU (load about 10 on 8 cores); an SPSS file of five numeric variables of 10^6 cases (45 MB, uncompressed values): longest piece 0.06 s, run 0.21 s CPU (load about 6 on 8 cores)",
            {"sheet 11435", "sheet 40000"});
        // The longest piece follows the length of a column, not the total: 200 columns of 10^5 are
        // ten times as many values as two of 10^6, yet their longest piece is 0.03 s against 0.13
        // s.
        Add(a, "counts the values of the marked columns: one pass over each (longest piece 0.13 s, run 0.21 s CPU for two columns of 10^6 values; 0.03 s for 200 of 10^5) (load about 32 on 8 cores)",
            {"sheet 11382"});
        // With two columns of 10^6 the grid is refused, so the 0.05 s covers only the way to the
        // refusal. The figure for real interpolation is the one for 200 columns of 10^5.
        Add(a, "interpolates the marked columns: one pass over each, the spline as a pumped step (longest piece 0.05 s for two columns of 10^6 values, whose grid is refused; 0.12 s, run 0.63 s CPU for 200 columns of 10^5) (load about 32 on 8 cores)",
            {"sheet 11383"});
        // Spread over 200 columns, the runs of 1.6 to 2.4 s come to about 8 to 12 ms for each
        // column of 10^5 values.
        Add(a, "one elementwise pass over each marked column (longest piece 0.01 to 0.11 s for two columns of 10^6 values; 0.05 to 0.13 s for 200 columns of 10^5, whose runs take 1.6 to 2.4 s CPU) (load about 33 on 8 cores)",
            {"sheet 11376", "sheet 11377", "sheet 11378", "sheet 11465", "sheet 11379", "sheet 11380", "sheet 11381", "sheet 11375", "sheet 11372"});
        // The controls of dialog 50009 are spread over three groups by what they cost: closing
        // above, writing the picture here, and the view changes that redraw the figure near the
        // end of the table.
        Add(a, "writes the phase-space picture to a file: the points shown, at most the viewer's point limit (under 0.1 s)",
            {"main 11217 > dialog 50009 50238"});
        // The number of distinct symbols matters as well as the length, so both ends were timed:
        // nine symbols, and 10^6 values that all differ.
        Add(a, "Shannon entropy of the symbol series: one pass; 10^6 symbols: longest piece 0.28 s, run 0.31 s CPU for nine symbols, 0.2 s (run 0.25 s) for 10^6 distinct values (load about 7 on 8 cores)",
            {"main 11367 > dialog 50027 50083"});
        // Control number 50083 also stands in the entropy group above, there in dialog 50027.
        // Control numbers repeat between dialogs with different work behind them, so an item must
        // carry the whole path.
        Add(a, "redraws the prediction curve of the last run: at most its predicted points (under 0.01 s)",
            {"main 11237 > dialog 50012 50083"});
        Add(a, "shows the slope or pointwise curve of the last Lyapunov run in a graph: at most its evolution steps or windows (under 0.01 s)",
            {"main 11189 > dialog 50005 50235", "main 11189 > dialog 50005 50279"});
        // These lists grow with the columns of the sheet, not its rows, so long columns do not
        // slow them.
        Add(a, "item and scale lists of the reliability dialog: selects, clears, reads or writes lists of at most the sheet's columns, and the figure of the last run (under 0.01 s)",
            {"main 11197 > dialog 50007 50047", "main 11197 > dialog 50007 50053", "main 11197 > dialog 50007 50097", "main 11197 > dialog 50007 50163", "main 11197 > dialog 50007 50196", "main 11197 > dialog 50007 50201", "main 11197 > dialog 50007 50205", "main 11197 > dialog 50007 50211", "main 11197 > dialog 50007 50369", "main 11197 > dialog 50007 50370", "main 11197 > dialog 50007 50382"});
        // Here control 1 starts work instead of just closing. The piece follows the rows: 10^6
        // rows over two columns take 0.09 s, 10^5 rows over ten columns 0.03 s.
        Add(a, "evaluates the formula once per row into a new column: one pass over at most 10^6 rows; #0*#1+#0/#1 over two columns of 10^6 rows: longest piece 0.09 s, run 0.12 s CPU; ten columns of 10^5 rows: 0.03 s (run 0.07 s) (load about 11 on 8 cores)",
            {"main 11265 > dialog 50019 1"});
        // This is the script keyword Grafik; the items that begin with "window Grafik" further
        // down are controls of the graph window and share only the name.
        Add(a, "stops the run with the driver's \"not available yet\" message (under 0.01 s)",
            {"keyword Grafik"});
        // Only the program's own work counts; the wait lasts as long as the user leaves the box
        // open and has no bound.
        Add(a, "shows a message box and waits for the user (under 0.01 s of work)",
            {"keyword Pause"});
        // One text serves all these keywords, so a keyword added to the list needs its own figure
        // added to the text. Where the run is as long as the longest piece, the whole pass is one
        // piece without a service of the queue, and its time grows straight with the rows. Saison
        // shows the other case: a run of 0.6 s in pieces of 0.06 s at most, because its passes are
        // pumped.
        Add(a, "one pass over a data set or a column, elementwise, or a sort. Every keyword measured at 10^6 values through one table of scripts (load about 6 to 12 on 8 cores): longest piece 0.002 to 0.017 s (runs as long) for ABS - Absolutwert, both logarithms, Z-Transformation, Lineartransformation, Multiplizieren, Dichotomisieren, Begrenze, Ersetze, Replace, Counting, IFCounting, IF_Z-Transformation, SimpleVerschiebeEreignis, QLTInterpolation, QLTTestTime (0.05 s, run 0.16 s on a QLT sheet of 46 columns), Kopiere Daten, Change Data, Insert Data, Zerlege eine Zeitreihe in Spalten, Sinuskurve erzeugen, Einlesen aus Arbeitsblatt, Einfügen in Arbeitsblatt and Löschen; ZentriereUmEreignis 0.02 s for 50 events of half width 5,000; Trend 0.045 s; Anfügen 0.055 s; Mean, SD, Max, Min and ValidN over seven columns 0.05 to 0.06 s (runs 0.38 to 0.45 s); SetzeDatenAt over ten columns 0.07 s (run 0.18 s); Normiere over ten columns 0.09 to 0.1 s (run 0.35 to 0.38 s); FakRegress of three factors over ten items 0.13 s (run 0.45 s); Zusammenfuegen 0.13 s (run 0.19 s); BildePermutNummer 0.22 s (run 0.27 s); Saison, whose twelve passes run as a pumped step, 0.06 s (run 0.6 s; row SeasonScript of the pieces test). Earlier, at load about 20: 0.005 to 0.05 s for Statistik, Korrelieren_, Sortieren, Imputation, Intervalle, IntervalleSyntax, Time Lag, Berechnungen Abschnittsweise, CenterSheet and Interpolation (run 0.43 s), 0.35 s for Resample of three columns",
            {"keyword ABS - Absolutwert", "keyword Natürlicher Logarithmus", "keyword Dekadischer Logarithmus", "keyword Z-Transformation", "keyword Lineartransformation", "keyword Multiplizieren", "keyword Normiere", "keyword Dichotomisieren", "keyword Begrenze", "keyword Ersetze", "keyword Replace", "keyword Counting", "keyword IFCounting", "keyword SetzeDatenAt", "keyword IF_Z-Transformation", "keyword ZentriereUmEreignis", "keyword SimpleVerschiebeEreignis", "keyword Imputation", "keyword QLTInterpolation", "keyword QLTTestTime", "keyword CenterSheet", "keyword Statistik", "keyword Korrelieren_", "keyword Mean", "keyword SD", "keyword Max", "keyword Min", "keyword ValidN", "keyword FakRegress", "keyword BildePermutNummer", "keyword Resample", "keyword Sortieren", "keyword Interpolation", "keyword Intervalle", "keyword IntervalleSyntax", "keyword Zusammenfuegen", "keyword Berechnungen Abschnittsweise", "keyword Kopiere Daten", "keyword Change Data", "keyword Insert Data", "keyword Zerlege eine Zeitreihe in Spalten", "keyword Sinuskurve erzeugen", "keyword Time Lag", "keyword Einlesen aus Arbeitsblatt", "keyword Einfügen in Arbeitsblatt", "keyword Anfügen", "keyword Löschen", "keyword Trend", "keyword Saison"});
        // These read several columns per row, so the load is rows times columns: ten columns of
        // 10^6 rows are 10^7 cells, and the QLT sheet of 46 columns has 4.6 x 10^7.
        Add(a, "one pass over the columns named, per row, or a fit or comparison of their rows (re-measured at 10 columns of 10^6 rows: longest piece 0.25 s for Euklid and Multiple Regression, 0.14 to 0.16 s for ZeroMean and BOOLField, 0.07 s for Polynom (run 0.4 to 0.5 s), 0.05 s for Reliability, 0.04 s for StapelInMatrix, 0.02 s for Hexdra__ (load about 20 on 8 cores)); the QLT commands on a QLT sheet of 46 columns of 10^6 rows: QLTISR 0.09 s (run 1.1 to 1.8 s), QLTDASS21 0.075 s (run 0.69 s), QLTFac3 0.07 s (run 0.3 s), QLTTherapieerfolg 0.1 s (run 0.46 s), QLTTest_Missing 0.06 s (run 0.12 s), QLTTest and QLT of mode 0 0.04 s (runs 0.06 s) (load about 7 to 11 on 8 cores)",
            {"keyword ZeroMean", "keyword IFStatInteger", "keyword BOOLField", "keyword Polynom", "keyword Euklid", "keyword Hexdra__", "keyword Reliability", "keyword Multiple Regression", "keyword StapelInMatrix", "keyword QLT", "keyword QLTISR", "keyword QLTDASS21", "keyword QLTFac3", "keyword QLTTest", "keyword QLTTest_Missing", "keyword QLTTherapieerfolg"});
        Add(a, "amplitude spectrum of one column by the fast Fourier transform, run while messages are served (longest piece 0.06 s, run 0.2 to 0.4 s CPU at 10^6 values) (load about 20 on 8 cores)",
            {"keyword FFT"});
        // Insert here edits the sheet's rows or columns; Insert Data is a different keyword and
        // stands in the elementwise group above.
        Add(a, "edits rows or columns of the sheet: inserts, deletes or drops them by a value, one pass (under 0.03 s at 10^6 rows) (load about 10 on 8 cores)",
            {"keyword LoescheZeile", "keyword LoescheSpalte", "keyword ZeileRausIf", "keyword SpalteRausIf", "keyword Insert", "keyword InsertZeile"});
        Add(a, "reads, writes or deletes one file through the work-sheet reader and writer (which pump with progress), or clears the sheet (under 0.01 s for the test files; a file of 200 columns of 10^5 values as the menu's 1.4 s)",
            {"keyword Öffnen", "keyword Reload", "keyword AppendSheet", "keyword DatenblattLöschen", "keyword DatenblattSpeichern", "keyword SaveWorkSheet", "keyword SaveWorkSheetAs", "keyword Speichern", "keyword DeleteDatei"});
        // The figure holds only where the word processor is not installed. With one present, the
        // time of the hand-over would come on top and is not covered by this text.
        Add(a, "reads one series file and hands a picture or statistics to the word processor, which is missing here: the not-found path (under 0.01 s)",
            {"keyword WordGrafik", "keyword Erweiterte WordGrafik", "keyword WordPhasenraumGrafik"});
        // A script has no fixed length, so no single time can be given. Its bound is put together
        // from the entries of its keywords, and the repetition over files is covered by the named
        // row.
        Add(a, "the run of a script: its work is that of its lines, each covered by its keyword, and the driver's loop over files (row ScriptOverFiles)",
            {"script 11154"});
        // One button, 50412 in dialog 50021, runs a different test depending on the command that
        // opened the dialog. That is why the command is part of the item and the same button
        // appears once per test.
        Add(a, "a test of one or two columns: one pass over each, or a sort, gathered and tested while messages are served (re-measured at 10^6 values: longest piece 0.05 to 0.1 s for every test; KS run 0.6 s CPU, ANOVA of 50,000 levels, whose table pumps as it is written, 0.65 to 1.1 s) (load about 20 to 30 on 8 cores)",
            {"main 11288 > dialog 50021 50412", "main 11290 > dialog 50021 50412", "main 11291 > dialog 50021 50412", "main 11293 > dialog 50021 50412", "main 11351 > dialog 50021 50412", "main 11352 > dialog 50021 50412", "main 11353 > dialog 50021 50412", "main 11357 > dialog 50021 50412", "main 11423 > dialog 50021 50412", "main 11474 > dialog 50021 50412"});
        // The work is off the interface thread, so the longest piece measures only what the
        // windows do meanwhile, while the run of 0.4 to 0.8 s goes on in the worker.
        Add(a, "interpolates one marked column (or the second of two against the first) on a grid of at most 10^6 points, on a worker whose progress and Stop the windows follow: longest piece 0.07 to 0.09 s at 1:1 for 10^6 values (run 0.4 to 0.8 s), 0.02 s at 1:10 (load about 20 on 8 cores)",
            {"main 11348", "main 11193"});
        // Five columns of 10^6 values in 44 MB are about nine bytes per cell. As with loading a
        // file, a Stop would have to leave the old sheet untouched.
        Add(a, "takes the clipboard's text a slice at a time and reads its table with progress that pumps messages; no Stop, as a paste is whole or leaves the sheet as it was (five columns of 10^6 values, 44 MB: longest piece 0.06 to 0.08 s, run 0.5 to 0.6 s CPU (load about 10 on 8 cores); row PasteFiveColumns of the pieces test)",
            {"sheet 107"});
        // Opened through the same dialog and button as the tests above, but kept apart because
        // ranking both columns is one step that Stop does not cut, with gaps of up to 0.25 s under
        // load.
        Add(a, "the U test ranks two columns of at most 10^6 values each while messages are served (longest gap 0.15 s, 0.25 s at load about 28 on 8 cores): 0.2 to 0.84 s CPU at that size; one ranking, not cut by Stop (load about 4 on 8 cores)",
            {"main 11426 > dialog 50021 50412"});
        // Dialog 50015 is also opened by main 11257. The empty Calculate holds only for the two
        // commands listed here, so do not move that path into this group.
        Add(a, "Calculate of the CHAID dialog's modal form, which the special versions open, does nothing: their run starts from its OK (rows ChaidOnePredictor, ChaidTwoPredictors) (under 0.01 s)",
            {"main 11313 > dialog 50015 50163", "main 11315 > dialog 50015 50163"});
        // Only the light steps of dialog 50010 are here; its results file, control 50065, stands
        // in the second table.
        Add(a, "a step of the pattern analysis that needs no Stop: choosing the file, or showing the first ten records of two lists (under 0.01 s); reading, sorting and counting have rows",
            {"main 11225 > dialog 50010 50035", "main 11225 > dialog 50010 50047"});
        // A repaint uses kept curves and draws a few points per pixel column, so its cost follows
        // the width of the window more than the 10^6 values. A setting that drops the kept curves
        // loses this: computing the smoothing curve anew takes 0.1 s against 0.005 s for a plain
        // repaint.
        Add(a, "sets a view setting of the time-series graph (or its size boxes) and repaints it from its kept curves and summaries, drawing at most a few points per pixel column and a figure with its vertical once per place: 0.005 s CPU for a repaint of 10^6 values with all overlays on, 0.015 s when the view is placed anew, 0.032 s for verticals with boxes, 0.1 s when the smoothing curve is computed anew (load about 5 to 8 on 8 cores)",
            {"window Grafik 11170", "window Grafik 11174", "window Grafik 11176", "window Grafik 11178", "window Grafik 11179", "window Grafik 11182", "window Grafik 11186", "window Grafik 11188", "window Grafik 11190", "window Grafik 11192", "window Grafik 11194", "window Grafik 11196", "window Grafik 11198", "window Grafik 11200", "window Grafik 11202", "window Grafik 11204", "window Grafik 11206", "window Grafik 11207", "window Grafik 11209", "window Grafik 11211", "window Grafik 11213", "window Grafik 11214", "window Grafik 11216", "window Grafik 11218", "window Grafik 11220", "window Grafik 11221", "window Grafik 11222", "window Grafik 11224", "window Grafik 11227", "window Grafik 11228", "window Grafik 11230", "window Grafik 11232", "window Grafik 11234", "window Grafik 11236", "window Grafik 11239", "window Grafik 11240", "window Grafik 11242", "window Grafik 11244", "window Grafik 11245", "window Grafik 11246", "window Grafik 11248", "window Grafik 11250", "window Grafik 11252", "window Grafik 11254", "window Grafik 11256", "window Grafik 11258", "window Grafik 11260", "window Grafik 11262", "window Grafik 11264", "window Grafik 11266", "window Grafik 11267", "window Grafik 11269", "window Grafik 11272", "window Grafik 11274", "window Grafik 11276", "window Grafik 11277", "window Grafik 11280", "window Grafik 11283", "window Grafik 11285", "window Grafik 11287", "window Grafik 11289", "window Grafik 11292", "window Grafik 11294", "window Grafik 11295", "window Grafik 11297", "window Grafik 11300", "window Grafik 11301", "window Grafik 11304", "window Grafik 11305", "window Grafik 11308", "window Grafik 11309", "window Grafik 11311", "window Grafik 11314", "window Grafik 11316", "window Grafik 11317", "window Grafik 11318", "window Grafik 11319", "window Grafik 11320", "window Grafik 11321", "window Grafik 11322", "window Grafik 11324", "window Grafik 11326", "window Grafik 11328", "window Grafik 11330", "window Grafik 11333", "window Grafik 11334", "window Grafik 11336", "window Grafik 11338", "window Grafik 11341", "window Grafik 11389", "window Grafik 11390", "window Grafik 11391", "window Grafik 11393", "window Grafik 11410", "window Grafik 11413", "window Grafik 11416", "window Grafik 11420", "window Grafik 11422", "window Grafik 11425", "window Grafik 11429", "window Grafik 8001", "window TMyControlBar2 10001/1", "window TMyControlBar2 10001/5", "window TMyControlBar2 10002/1", "window TMyControlBar2 10002/5"});
        Add(a, "copies the time-series graph's picture to the clipboard and writes its picture file, drawn from the kept curves: 0.14 s CPU for 10^6 values with all overlays on (load about 5 on 8 cores)",
            {"window Grafik 204"});
        Add(a, "writes the drawn series to a text file after its save dialog: 10^6 values in 0.29 s CPU (load about 5 on 8 cores)",
            {"window Grafik 11184"});
        // 200 series of 100,000 values are the 2 x 10^7 circles of the figure. Drawn in slices of
        // 0.03 s, 108 s of CPU become some 3,600 slices, so the window keeps answering although
        // the full picture takes minutes.
        Add(a, "opens the view options of the time-series graph modally and waits for the user; its OK sets view settings, drawn by a repaint as above; with a mark variable each series goes to the kept picture as one figure, its values copied side by side in the paint, its segments and circles made, the circles drawn over later by the same ones left out, and the rest drawn in slices of 0.03 s CPU: 200 series of 100,000 values (a circle on each of 2 x 10^7 values), longest piece 0.065 s, 108 s CPU in all (341 s in one paint before) (load about 15 on 8 cores)",
            {"window Grafik 11281"});
        // With 200 columns of 10^5, that is 2 x 10^7 values, serving the queue every 4,096 values
        // gives about 4,900 services during the joining alone.
        Add(a, "joins the marked columns (pumping every 4,096 values), copies and describes them in pumped steps, and shows them in the time-series graph: its first paint reduces the series side by side on worker threads and records the picture, which is drawn onto the kept picture in slices of 0.03 s CPU: 200 columns of 10^5 values, longest piece 0.19 to 0.3 s CPU (load 25 to 32 on 8 cores)",
            {"main 11166"});
        Add(a, "opens the phase-space viewer on up to three marked columns: its first paint records the figure, drawn onto the kept picture in slices of 0.03 s CPU: two columns of 10^6 values (500,000 points), longest piece 0.06 s; one column of 10^6 values, 0.08 s (load about 25 on 8 cores)",
            {"main 11217"});
        // A potential grid of 1,000 cells a side has 10^6 cells, as many as the column has values,
        // so its drawing is sliced like that of the points. The controls are listed one by one, so
        // a new view control of the dialog needs its own item here.
        Add(a, "the phase-space viewer's view changes redraw the figure: the class column is read again, the paint copies the series, the class column and the settings into one figure of the points (and counts the potential grid into one figure of its cells), and the kept picture projects and draws them in slices of 0.03 s CPU: a column of 10^6 values with boxes on and a class column of 10^6 values, each of these controls in 2-D and 3-D, longest piece 0.05 to 0.15 s, 0.09 to 1.3 s CPU in all; the first change after a class column was picked 0.14 to 0.37 s; the mutual-information lag, whose estimate serves the queue, 1.1 to 1.5 s CPU, longest piece 0.06 s; the potential grid at 1,000 cells a side, longest piece 0.14 to 0.21 s (0.9 to 1.0 s and 0.40 to 0.53 s before the figures) (load about 2 to 15 on 8 cores)",
            {"main 11217 > dialog 50009 50042", "main 11217 > dialog 50009 50047", "main 11217 > dialog 50009 50053", "main 11217 > dialog 50009 50113", "main 11217 > dialog 50009 50139", "main 11217 > dialog 50009 50145", "main 11217 > dialog 50009 50150", "main 11217 > dialog 50009 50159", "main 11217 > dialog 50009 50164", "main 11217 > dialog 50009 50193", "main 11217 > dialog 50009 50197", "main 11217 > dialog 50009 50211", "main 11217 > dialog 50009 50216", "main 11217 > dialog 50009 50219", "main 11217 > dialog 50009 50227", "main 11217 > dialog 50009 50232", "main 11217 > dialog 50009 50236", "main 11217 > dialog 50009 50241", "main 11217 > dialog 50009 50244", "main 11217 > dialog 50009 50248", "main 11217 > dialog 50009 50251", "main 11217 > dialog 50009 50255", "main 11217 > dialog 50009 50258", "main 11217 > dialog 50009 50261", "main 11217 > dialog 50009 50264", "main 11217 > dialog 50009 50267", "main 11217 > dialog 50009 50270", "main 11217 > dialog 50009 50298", "main 11217 > dialog 50009 50301", "main 11217 > dialog 50009 50308", "main 11217 > dialog 50009 50310", "main 11217 > dialog 50009 50316", "main 11217 > dialog 50009 50320", "main 11217 > dialog 50009 50323", "main 11217 > dialog 50009 50326", "main 11217 > dialog 50009 50328", "main 11217 > dialog 50009 50331", "main 11217 > dialog 50009 50333", "main 11217 > dialog 50009 50338", "main 11217 > dialog 50009 50341"});
        // Short runs are the expensive case, since p is taken once per run: 10^6 rows in runs of
        // 1,000 need 1,000 of them, in runs of two 500,000. That is why the run rises from at most
        // 0.2 s to 0.33 s.
        Add(a, "correlation within runs of equal codes: two passes over at most 10^6 rows, each run's p taken once, run while messages are served (0.06 to 0.2 s CPU at 10^6 rows, runs of 1,000 to 10^6 rows (idle machine); runs of one or two rows: longest piece 0.09 s, run 0.33 s CPU (load about 8 on 8 cores)); a run that takes longer shows its progress with Stop",
            {"keyword AbschKorrelieren"});
        Add(a, "closes the graph's frame (under 0.01 s)",
            {"window SeriesFrame 108", "window SeriesFrame 32501"});
        // The local vector is moved or built in place into the static, so the entries are not
        // copied.
        return a;
    }();
    // Callers get a reference to the one table, which lives until the program ends; they may keep
    // it but cannot change it.
    return all;
}

// Seen to run long and not yet given a row: what was seen.
const std::vector<LongRunUnrowed>& LongRunsWithoutRow()
{
    // The same build-once pattern with the other entry type. An item belongs here only until it
    // has a measured row or a limit that can be stated; then it moves to the table above.
    static const std::vector<LongRunUnrowed> all = [] {
        std::vector<LongRunUnrowed> a;
        // 262 MB for 6 x 10^6 time points are about 44 bytes per point. Twenty times as many
        // points would make over 5 GB of text held in memory at once, so memory as well as time
        // grows with the file here.
        Add(a, "the pattern analysis's results file is made whole in memory while messages are served, with no Stop: 10^6 time points 0.15 s longest piece, run 1.2 s (load about 13 on 8 cores); the text of 6 x 10^6 time points, made apart from the dialog, is 262 MB in 5.8 s CPU, and the reader takes about twenty times as many on a machine of 24 GB",
            {"main 11225 > dialog 50010 50065"});
        return a;
    }();
    return all;
}
