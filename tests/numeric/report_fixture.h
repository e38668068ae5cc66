/*
 * Redirects the program's folders through environment variables for the length of one test and
 * puts the old values back afterwards. SetUp saves the variables before it changes two of them;
 * TearDown restores from that list, whichever of them the test itself changed.
 */
#pragma once
// A fresh documents folder and the installed template for each test, so
// report and folder tests never see each other's files.

#include "numeric/problem_notice.h"
#include "platform/test_harness.h"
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
        // The values are copied into strings before the first setenv, which may invalidate what
        // getenv returned.
        for (const char* name : kMovedFolders)
            saved_.emplace_back(name, std::getenv(name) ? std::getenv(name) : "");
        documents_ = testsupport::MakeTempFolder("docs");
        setenv("ZELVOX_DOCUMENTS_DIR", documents_.c_str(), 1);
        setenv("ZELVOX_PROGRAM_DIR", ZELVOX_SOURCE_DIR "/resources/files", 1);
        ResetProblemNotices();
    }

    // Runs before members are destroyed, so a derived fixture's window that still exists outlives
    // the redirected folders.
    void TearDown() override
    {
        ResetProblemNotices();
        for (const auto& [name, value] : saved_) {
            // Unset and empty variables are both saved as "", so both end up unset.
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
    }

    // The warnings shown so far: caption and text.
    std::vector<std::pair<std::string, std::string>> Problems() const
    {
        std::vector<std::pair<std::string, std::string>> shown;
        // Takes over each recorded question without filtering, in the order Asked() gives.
        for (const platform::Question& q : asker_.Asked())
            shown.emplace_back(q.caption, q.text);
        return shown;
    }

    // Adds no separator, so documents_ must end in a slash.
    std::string DataFolder() const { return documents_ + "ZelvoxData/"; }
    std::string Template() const
    {
        return testsupport::ReadFileText(ZELVOX_SOURCE_DIR "/resources/files/template.htm");
    }

    // A test that sets a variable not listed here would leak it into later tests.
    static constexpr const char* kMovedFolders[] = {"ZELVOX_DOCUMENTS_DIR", "ZELVOX_APPDATA_DIR",
                                                    "ZELVOX_PROGRAM_DIR", "HOME", "XDG_CONFIG_HOME"};
    std::vector<std::pair<std::string, std::string>> saved_;  // the folders outside this test
    std::string documents_;
    platform::harness::ScriptedAsker asker_;
};
