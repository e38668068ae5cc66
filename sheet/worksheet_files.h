#pragma once
// The sheet's file commands: load, append, save and clear the work sheet,
// and the New, Open, Add, Reload, Save and Save As commands that the sheet
// window runs. Every question goes through the store's SheetQuestions;
// progress goes through `progress`, which the window binds to its
// progress dialog. A load that fails or is declined leaves the sheet, its
// title and the file that Save writes to as they were.

#include <string>

#include "sheet/sheet_progress.h"
#include "sheet/sheet_questions.h"

class ColumnStore;
class OpenedRegularFile;
struct WorkSheetTable;

class WorkSheetFiles {
public:
    explicit WorkSheetFiles(ColumnStore& store);

    // 1 when the file was read into columns 1 upwards, 0 otherwise.
    int LoadWorkSheet(const std::string& path, int clearWithoutAsking, int appendRows);
    // 1 when the file's columns were placed right of the sheet's last column.
    int AppendWorkSheet(const std::string& path, int belowExistingRows);
    // 1 when the sheet (or its marked columns) was written.
    int SaveWorkSheet(const std::string& path, int onlyMarked);
    void ClearSheet();

    void CmNewSheet();
    void CmOpenSheet();
    void CmAddSheet();
    void Reload();
    void CmSave();
    void CmSaveAs();

    SheetProgress progress;

private:
    // Reads path with its first data cell at (firstRow, firstColumn), warns
    // on failure; true when table holds the file. emptyCellsMissing: the
    // table's columns will replace cleared ones, and the cells the file
    // leaves empty are read as missing.
    // The file is read from its open, never by its name again.
    bool ReadInto(const std::string& path, const OpenedRegularFile& file, long firstRow, long firstColumn,
                  const char* progressText, WorkSheetTable& table, bool emptyCellsMissing = false);
    // LoadWorkSheet of the file opened at path.
    int LoadOpened(const std::string& path, const OpenedRegularFile& file, int clearWithoutAsking, int appendRows);
    // True when column (1-based) takes the table's column whole: it is
    // empty and the table starts at the first row.
    bool TakesWhole(long firstRow, long column) const;
    // Asks the memory budget once for all that placing the table adds,
    // padding included; warns and returns false when it does not fit.
    bool MakeRoomFor(const WorkSheetTable& table, long firstRow, long firstColumn);
    // False (said) where the columns the cells fill cannot grow.
    bool Place(WorkSheetTable& table, long firstRow, long firstColumn, bool emptyCellsMissing = false);
    void FinishLoad(const std::string& path);
    void Warn(const std::string& text) const;
    bool Ask(const std::string& text) const;

    ColumnStore& store_;
    SheetFileDialog openDialog_;
    SheetFileDialog appendDialog_;
    SheetFileDialog saveDialog_;
};
