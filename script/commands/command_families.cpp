/*
 * Fills the script interpreter's keyword table by handing the same table to each family's
 * registration function in turn. Nothing is returned or checked here, so a keyword can be used
 * only after its family's call has run. A new family needs its declaration in the header and its
 * call in this list.
 */
#include "script/commands/command_families.h"

#include "script/ScriptRun.h"

void RegisterCommandFamilies(ScriptKeywordTable& table)
{
    // Not in the header's list of families; its declaration comes in through ScriptRun.h.
    RegisterDriverCommands(table);
    RegisterSheetFileCommands(table);
    RegisterDataSetCommands(table);
    RegisterWordProcessorCommands(table);
    RegisterDataSetTransforms(table);
    RegisterColumnTransforms(table);
    RegisterConditionalCommands(table);
    RegisterRowCopyCommands(table);
    RegisterCodeCooccurrenceCommand(table);
    RegisterMatrixCommands(table);
    RegisterBdsCommands(table);
    RegisterGrammarCommands(table);
    RegisterEntropyCommands(table);
    RegisterDynamicComplexityCommands(table);
    RegisterSpectralCommands(table);
    RegisterRecurrenceMutualCommands(table);
    RegisterDimensionCommands(table);
    RegisterLyapunovCommands(table);
    RegisterModelFitCommands(table);
    RegisterRotateCommand(table);
    RegisterMdsCommand(table);
    RegisterMultipleRegressionCommand(table);
    RegisterDataSetStatisticsCommands(table);
    RegisterRowStatisticsCommands(table);
    RegisterGroupCorrelationCommands(table);
    RegisterFactorStructureCommand(table);
    RegisterHexdraModelCommand(table);
    RegisterHexdraCorrelationCommand(table);
    RegisterQltTimeAxisCommands(table);
    RegisterQltCheckCommands(table);
    RegisterQltScaleCommands(table);
    RegisterQltLayoutCommand(table);
    RegisterQltFluctuationCommand(table);
}
