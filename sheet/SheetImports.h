#pragma once
// Hands SPSS and QLT files to the column store. Each file is read
// completely first; only a file that was read replaces the sheet, so a
// refused or damaged file leaves the sheet, its title and the file that
// Save writes to as they were, and says why.

#include <optional>
#include <string>

#include "sheet/sheet_progress.h"
#include "sheet/sheet_questions.h"

class ColumnStore;
class TOutput;
struct ImportedSheet;

class SheetImports {
public:
    explicit SheetImports(ColumnStore& store);

    // 1 when the file's numeric variables replaced the sheet, 0 otherwise.
    int ImportSpssFile(const std::string& path);
    // 1 when the export replaced the sheet; with clearWithoutAsking a
    // non-empty sheet is replaced without the question.
    int ImportQltSheet(const std::string& path, int clearWithoutAsking);

    void CmImportSpss();
    void CmImportQlt();

    // The sheet's Save calls this before it writes to path. After a QLT
    // import the file name came from the export, so the first Save asks
    // before it replaces an existing file of that name. True: go on.
    bool ConfirmSave(const std::string& path);

    SheetProgress progress;
    // The report that an SPSS import writes the file's product name, date,
    // time and variable labels to; may be null.
    void SetReport(TOutput* report) { report_ = report; }

private:
    std::optional<std::string> ChooseFile(SheetFileDialog& dialog);
    bool MayReplaceSheet(int clearWithoutAsking);
    void ReplaceSheet(ImportedSheet& sheet, const std::string& file, int untitled);
    void Warn(const std::string& text) const;

    ColumnStore& store_;
    SheetFileDialog spssDialog_;
    SheetFileDialog qltDialog_;
    std::string askBeforeSaving_;
    TOutput* report_ = nullptr;
};
