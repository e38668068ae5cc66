#pragma once
// The generator dialog driven as a user would: opened through the main
// window's command, a model picked in its list, fields typed, "Create"
// pressed, and the sheet's new columns read back.

#include <cmath>
#include <string>
#include <vector>

#include "app/shell_fixture.h"
#include "generators/CreateTimeSeries.h"
#include "numeric/random_source.h"
#include "platform/edit.h"
#include "platform/list_box.h"
#include "platform/messages.h"
#include "reference_series.h"

namespace gentest {

namespace harness = platform::harness;
using Ids = CreateTimeSeries;

constexpr std::uint32_t kSeed = 20261214;

struct SheetColumn {
    std::string name;
    Series values;
};

class GeneratorDialogTest : public shelltest::ShellTest {
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        Start("-");
    }

    // Opens a new generator dialog through the main window's command.
    CreateTimeSeries* Open()
    {
        const std::size_t before = Dialogs().size();
        EXPECT_TRUE(frame->SendCommand(11259));
        harness::ProcessEvents();
        const std::vector<CreateTimeSeries*> all = Dialogs();
        return all.size() == before + 1 ? all.back() : nullptr;
    }

    std::vector<CreateTimeSeries*> Dialogs() const
    {
        std::vector<CreateTimeSeries*> found;
        for (platform::Window* child : main->Children())
            if (auto* d = dynamic_cast<CreateTimeSeries*>(child))
                found.push_back(d);
        return found;
    }

    static bool Pick(CreateTimeSeries& d, const std::string& listText)
    {
        auto* list = dynamic_cast<platform::ListBox*>(d.ChildWithId(Ids::kModelListId));
        for (int i = 0; list && i < list->GetCount(); ++i)
            if (list->GetString(i) == listText)
                return harness::PickListItem(d, Ids::kModelListId, i);
        return false;
    }

    // Empties the field and types the text into it.
    static void Type(CreateTimeSeries& d, int editId, const std::string& text)
    {
        auto* edit = dynamic_cast<platform::Edit*>(d.ChildWithId(editId));
        ASSERT_NE(edit, nullptr) << editId;
        edit->Clear();
        ASSERT_TRUE(harness::TypeText(d, editId, text));
    }

    static int Field(int k) { return Ids::kFieldEditIds[k]; }

    // Picks the model, types the settings (edit id, text) and presses "Create".
    void Run(const std::string& model, const std::vector<std::pair<int, std::string>>& settings = {})
    {
        CreateTimeSeries* d = Open();
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(Pick(*d, model));
        for (const auto& [id, text] : settings)
            Type(*d, id, text);
        ASSERT_TRUE(harness::ClickControl(*d, platform::IDOK));
        harness::ProcessEvents();
    }

    std::vector<SheetColumn> Columns()
    {
        ColumnStore& store = SheetColumnStore();
        std::vector<SheetColumn> out;
        // Whole arrays, as a column may end in missing values; the
        // generators append their columns one after the other.
        for (long c = 1; c < kStoreColumns && !store.ColumnArray(c).empty(); ++c)
            out.push_back({store.GetColumnName(c), store.ColumnArray(c)});
        return out;
    }

    void ExpectColumnsMatch(const std::string& referenceCase, std::size_t firstColumn = 0)
    {
        const ReferenceCase& ref = Reference(referenceCase);
        const std::vector<SheetColumn> got = Columns();
        ASSERT_EQ(got.size(), firstColumn + ref.size()) << referenceCase;
        for (std::size_t k = 0; k < ref.size(); ++k) {
            EXPECT_EQ(got[firstColumn + k].name, ref[k].name) << referenceCase;
            ExpectSeriesMatches(ref[k], got[firstColumn + k].values, true, referenceCase);
        }
    }
};

}  // namespace gentest
