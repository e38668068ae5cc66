#pragma once
// A store with its file commands, scripted questions and a temporary folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "scripted_questions.h"
#include "sheet/column_store.h"
#include "sheet/worksheet_files.h"
#include "sheet/worksheet_parallelism.h"
#include "support/test_support.h"

class SheetFileTest : public ::testing::Test {
protected:
    SheetFileTest() : folder(testsupport::MakeTempFolder("sheet")), files(store)
    {
        store.SetQuestions(&script.questions);
        files.ClearSheet();
        // The file tests run once more with every file cut into pieces for
        // worker threads (see tests/CMakeLists.txt): same cells, same bytes.
        if (const char* blocks = std::getenv("ZELVOX_WORKSHEET_BLOCKS")) {
            WorkSheetParallelism setting;
            setting.blocks = static_cast<unsigned>(std::atoi(blocks));
            setting.threadedFromBytes = 0;
            setting.readBytes = 3;
            setting.rowsPerBlock = 1;
            SetWorkSheetParallelismForTesting(setting);
        }
    }
    ~SheetFileTest() override { SetWorkSheetParallelismForTesting(WorkSheetParallelism()); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string Read(const std::string& name) { return testsupport::ReadFileText(folder + name); }

    Series Column(long column)
    {
        Series out;
        store.GetColumn(out, column, 1, 0, -1, 0);
        return out;
    }

    std::string folder;
    ScriptedQuestions script;
    ColumnStore store;
    WorkSheetFiles files;
};
