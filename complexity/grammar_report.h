#pragma once
// The report table of one grammar-complexity result, as the dialog and the
// script write it.

#include <cstddef>

#include "complexity/grammar_generieren.h"

class TOutput;

// Rows N, GC, Compression(1), the surrogate rows when there were any, the
// sorted rows, then the note "(1) 100% is original length.". A complexity
// of -1 (the symbol space ran out) or an empty series gives "not computable"
// where a number would depend on it.
void WriteGrammarTable(TOutput& report, std::size_t values, const GrammarSurrogateResult& r, double sorted,
                       int surrogates);
