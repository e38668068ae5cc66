#pragma once
// The main window's own analyses on a real sheet window: modal dialogs are
// answered by script, the report's rows are read back, and the reference
// values of data/main_analyses_reference.txt (made with R) are at hand.

#include <functional>

#include "app/main_window_analyses.h"
#include "builtin_fixture.h"
#include "platform/dialog.h"
#include "platform/test_harness.h"

class MainAnalysesTest : public BuiltinTest {
protected:
    void SetUp() override
    {
        BuiltinTest::SetUp();
        BuiltinContext context{store, report, workspace, selection, work, host.get(),
                               [this] { return echo; }, [this](const std::string& text) { script += text; }};
        analyses = std::make_unique<MainWindowAnalyses>(context, sheet, criterion);
        analyses->showSeries = [this](const Series& curve, double low, double high) {
            shown.push_back(curve);
            shownRange = {low, high};
        };
        ForEachFixtureLine("main_analyses_reference.txt",
                           [this](const std::string& key, std::istream& in, std::istream&) { mref[key] = ReadNumbers(in); });
        ASSERT_FALSE(mref.empty());
    }

    // Runs a command whose modal dialog is answered by `answer`.
    void RunWithDialog(int command, const std::function<void(platform::Dialog&)>& answer)
    {
        int opened = 0;
        platform::harness::DialogScript script([&](platform::Dialog& d) {
            ++opened;
            answer(d);
        });
        ASSERT_TRUE(analyses->Run(command));
        EXPECT_EQ(opened, 1);
    }

    // Replaces the text of an edit as the user would: empty it, then type.
    static void Retype(platform::Dialog& d, int id, const std::string& text)
    {
        d.SetDlgItemText(id, "");
        ASSERT_TRUE(platform::harness::TypeText(d, id, text));
    }

    static void PickItem(platform::Dialog& d, int list, int index)
    {
        ASSERT_TRUE(platform::harness::PickListItem(d, list, index));
    }

    const Series& Ref(const std::string& key)
    {
        const auto it = mref.find(key);
        if (it == mref.end())
            throw std::runtime_error("no reference " + key);
        return it->second;
    }

    // The HTML written since `from`.
    std::string Since(std::size_t from) const { return report.Text().substr(from); }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    long Columns() { return store.GetNumColumns(); }

    bool echo = true;
    std::string script;
    Series criterion;
    std::vector<Series> shown;
    std::pair<double, double> shownRange{0, 0};
    std::unique_ptr<MainWindowAnalyses> analyses;
    std::map<std::string, Series> mref;
};
