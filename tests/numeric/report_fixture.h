#pragma once
// A fresh documents folder and the installed template for each test, so
// report and folder tests never see each other's files.

#include "numeric/problem_notice.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class ReportFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        documents_ = testsupport::MakeTempFolder("docs");
        setenv("ZELVOX_DOCUMENTS_DIR", documents_.c_str(), 1);
        setenv("ZELVOX_PROGRAM_DIR", ZELVOX_SOURCE_DIR "/resources/files", 1);
        ResetProblemNotices();
        SetProblemReceiver([this](const std::string& text, const std::string& caption) {
            problems_.emplace_back(caption, text);
        });
    }

    void TearDown() override
    {
        SetProblemReceiver({});
        ResetProblemNotices();
    }

    std::string DataFolder() const { return documents_ + "ZelvoxData/"; }
    std::string Template() const
    {
        return testsupport::ReadFileText(ZELVOX_SOURCE_DIR "/resources/files/template.htm");
    }

    std::string documents_;
    std::vector<std::pair<std::string, std::string>> problems_;  // caption, text
};
