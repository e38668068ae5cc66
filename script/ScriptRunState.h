#pragma once
// The state of one script run; it lives from the run command to the end
// of the run.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

class grammar_generieren;

struct ScriptRunState {
    // The script's lines, taken once when the run starts.
    std::vector<std::string> lines;
    int lineCount = 0;
    // The line the pass is on; commands move it over their parameter lines.
    int lineIndex = 0;

    // The line under test, and the buffer some commands read their
    // parameter lines into so that the command line stays under test.
    std::string line;
    std::string parameter;

    // hour * 10000 + minute * 100 + second at the start (raised while a run
    // text file of that number exists).
    int runId = 0;
    // Handle of the run text file; -1 once it could not be opened or written.
    int textFileHandle = -1;
    bool textFileOpened = false;

    // Header.
    bool fileLoop = false;    // DoForAll or LoadAllIntoOne
    bool loadAll = false;     // LoadAllIntoOne
    bool qltImport = false;   // "ImportQLT" on the DoForAll option line
    bool quiet = false;       // "Quite" on an option line
    int codeColumn = 0;       // LoadAllIntoOne code column, 0: none
    std::string pattern;
    std::string currentFile;  // the file of the loop being run over

    // Set by a command that leaves a report table open across the files.
    bool openTable = false;

    // The matrix slots of the matrix commands ("A", "B", "C", "AT", "BT",
    // "CT", "AE", "BE", "CE", "V"); a slot without an entry is empty.
    std::map<std::string, Matrix> matrices;
    // The slots whose making Stop ended, with the command that was making
    // each: they hold no matrix, not even one made before under the name.
    std::map<std::string, std::string> unmadeMatrices;

    // The run stops: no further test, line or file.
    bool aborted = false;

    // Answers to the questions asked once per run, by subject.
    std::map<std::string, bool> answers;
    // Warning texts already shown in a box during this run.
    std::set<std::string> warningsShown;
    // Word processor not found: said once per run.
    bool wordMissingSaid = false;

    // The grammar engine, made by the first command of the run that needs it.
    std::shared_ptr<grammar_generieren> grammar;
};
