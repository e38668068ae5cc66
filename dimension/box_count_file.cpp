#include "dimension/box_count_file.h"

#include <algorithm>
#include <istream>
#include <limits>
#include <streambuf>

#include "sheet/SeriesTextFile.h"
#include "sheet/memory_budget.h"

namespace {

// The reader's buffers as a stream buffer, so that a text stream reads the
// file without holding it.
class ReaderStreamBuffer : public std::streambuf {
public:
    explicit ReaderStreamBuffer(BufferedFileReader& in) : in_(in) {}

protected:
    int_type underflow() override
    {
        const char *begin, *end;
        if (!in_.TakeBuffered(begin, end))
            return traits_type::eof();
        char* at = const_cast<char*>(begin);
        setg(at, at, const_cast<char*>(end));
        return traits_type::to_int_type(*at);
    }

private:
    BufferedFileReader& in_;
};

}  // namespace

BoxCountFile ReadBoxCountFile(const std::string& path, const ProgressPoll& poll)
{
    BufferedFileReader in;
    BoxCountFile file;
    file.status = ReadUnchanged(path, in, [&] {
        file = BoxCountFile();
        // Two passes: each moves half of the bar.
        in.SetPoll(poll ? PartOfPoll(poll, 0, 50) : ProgressPoll());
        // The series that the second pass makes is weighed as the first counts.
        const FileReadStatus counted = ReadSeriesNumbers(in, [&](std::vector<double>& batch) {
            file.count += static_cast<long long>(batch.size());
            if (static_cast<std::size_t>(file.count) > kMostBoxCountValues)
                return FileReadStatus::TooLarge;
            return CellsFitMemoryBudget(static_cast<std::uint64_t>(file.count)) ? FileReadStatus::Ok
                                                                                : FileReadStatus::NoMemory;
        });
        if (counted != FileReadStatus::Ok || in.Stopped())
            return counted;
        if (!in.Rewind())
            return FileReadStatus::CannotOpen;
        in.SetPoll(poll ? PartOfPoll(poll, 50, 50) : ProgressPoll());
        ReaderStreamBuffer buffer(in);
        std::istream text(&buffer);
        // From the largest double: numbers beyond any fixed bound keep their true range.
        file.smallest = std::numeric_limits<double>::max();
        file.largest = -file.smallest;
        double v;
        while (static_cast<long long>(file.series.size()) < file.count && text >> v) {
            file.series.push_back(v);
            file.smallest = std::min(file.smallest, v);
            file.largest = std::max(file.largest, v);
        }
        return FileReadStatus::Ok;
    });
    if (file.status != FileReadStatus::Ok) {
        const FileReadStatus status = file.status;
        file = BoxCountFile();
        file.status = status;
    }
    return file;
}
