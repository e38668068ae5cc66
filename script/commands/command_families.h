#pragma once
// Each command family of the script interpreter lives in its own file of
// script/commands/ and gives its handlers to the keyword table through one
// registration function. The library is linked statically, so a family
// file is only linked when something calls into it: RegisterCommandFamilies
// calls every family's function, one line per family.

class ScriptKeywordTable;

void RegisterCommandFamilies(ScriptKeywordTable& table);

// The families (one file each).
void RegisterSheetFileCommands(ScriptKeywordTable& table);
void RegisterDataSetCommands(ScriptKeywordTable& table);
void RegisterWordProcessorCommands(ScriptKeywordTable& table);
void RegisterDataSetTransforms(ScriptKeywordTable& table);
void RegisterColumnTransforms(ScriptKeywordTable& table);
void RegisterConditionalCommands(ScriptKeywordTable& table);
void RegisterRowCopyCommands(ScriptKeywordTable& table);
void RegisterCodeCooccurrenceCommand(ScriptKeywordTable& table);
void RegisterMatrixCommands(ScriptKeywordTable& table);
void RegisterBdsCommands(ScriptKeywordTable& table);
void RegisterGrammarCommands(ScriptKeywordTable& table);
void RegisterEntropyCommands(ScriptKeywordTable& table);
void RegisterDynamicComplexityCommands(ScriptKeywordTable& table);
void RegisterSpectralCommands(ScriptKeywordTable& table);
void RegisterRecurrenceMutualCommands(ScriptKeywordTable& table);
void RegisterDimensionCommands(ScriptKeywordTable& table);
void RegisterLyapunovCommands(ScriptKeywordTable& table);
void RegisterModelFitCommands(ScriptKeywordTable& table);
void RegisterRotateCommand(ScriptKeywordTable& table);
void RegisterMdsCommand(ScriptKeywordTable& table);
void RegisterMultipleRegressionCommand(ScriptKeywordTable& table);
void RegisterDataSetStatisticsCommands(ScriptKeywordTable& table);
void RegisterRowStatisticsCommands(ScriptKeywordTable& table);
void RegisterGroupCorrelationCommands(ScriptKeywordTable& table);
void RegisterFactorStructureCommand(ScriptKeywordTable& table);
void RegisterHexdraModelCommand(ScriptKeywordTable& table);
void RegisterHexdraCorrelationCommand(ScriptKeywordTable& table);
void RegisterQltTimeAxisCommands(ScriptKeywordTable& table);
void RegisterQltCheckCommands(ScriptKeywordTable& table);
void RegisterQltScaleCommands(ScriptKeywordTable& table);
void RegisterQltLayoutCommand(ScriptKeywordTable& table);
void RegisterQltFluctuationCommand(ScriptKeywordTable& table);
