#include "complexity/pattern_coding_file.h"

#include <algorithm>
#include <utility>

#include "sheet/memory_budget.h"

namespace {

// A record is 18 numbers, each at least one character with one after it
// that no number takes.
constexpr std::uint64_t kLeastRecordBytes = 36;

// The room for the most records a file of this size holds, within what the
// reading may take at all. Grown by doubling, the copy of series of
// millions of records would hold the window for most of a second between
// two polls; room never written takes no memory.
void ReserveForTheFile(PatternLists& read, std::uint64_t fileBytes)
{
    // A record takes six doubles' room in the budget (see below).
    const std::uint64_t most = std::min({fileBytes / kLeastRecordBytes + 1, CellAllowance::CellLimit() / 6,
                                         static_cast<std::uint64_t>(kMostCodingRecords) + 1});
    for (PatternList* l : {&read.therapist, &read.client, &read.joint})
        l->reserve(most);
}

}  // namespace

FileReadStatus ReadCodingFile(const std::string& path, long t1, long t2, PatternLists& lists,
                              const ProgressPoll& poll)
{
    BufferedFileReader in;
    in.SetPoll(poll);
    PatternLists read;
    const FileReadStatus status = ReadUnchanged(path, in, [&] {
        read.Clear();
        ReserveForTheFile(read, in.Size());
        CodingRecordReader reader(t1, t2, read);
        const char *p, *end;
        while (in.TakeBuffered(p, end)) {
            reader.Feed(p, end);
            // A record takes 16 bytes in each of the three series: six doubles' room.
            const std::size_t records = read.joint.size();
            if (records > kMostCodingRecords)
                return FileReadStatus::TooLarge;
            if (!CellsFitMemoryBudget(6 * static_cast<std::uint64_t>(records)))
                return FileReadStatus::NoMemory;
        }
        reader.Finish();
        return read.joint.size() > kMostCodingRecords ? FileReadStatus::TooLarge : FileReadStatus::Ok;
    });
    // Lists that held nothing take the records read as they are: a copy of
    // a hundred million records would take seconds and their room twice.
    if (status == FileReadStatus::Ok)
        for (auto [to, from] : {std::pair{&lists.therapist, &read.therapist}, std::pair{&lists.client, &read.client},
                                std::pair{&lists.joint, &read.joint}}) {
            if (to->empty())
                to->swap(*from);
            else
                to->insert(to->end(), from->begin(), from->end());
        }
    return status;
}
