// The only file that includes f2c.h. Its header has no prototypes for the
// I/O entry points and defines min, max and abs as macros, so it comes after
// the standard headers, the prototypes are declared here and the macros go.
#include "scaling/alscal/f2c_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/mman.h>
#include <unistd.h>

#include "platform/regular_file.h"

extern "C" {
#include <f2c.h>
integer f_open(olist*);
integer f_clos(cllist*);
integer f_rew(alist*);
integer s_wsfe(cilist*);
integer e_wsfe(void);
integer s_rsfe(cilist*);
integer e_rsfe(void);
integer do_fio(ftnint*, char*, ftnlen);
integer s_wsue(cilist*);
integer e_wsue(void);
integer s_rsue(cilist*);
integer e_rsue(void);
integer do_uio(ftnint*, char*, ftnlen);
integer s_wsfi(icilist*);
integer e_wsfi(void);
// libf2c's stream of the statement in hand. libf2c leaves stdio's write
// errors (a full disk) unchecked, so the layer flushes and asks the stream.
extern FILE* f__cf;
}
#undef min
#undef max
#undef abs

namespace alscal_io {
namespace {

// Units this run opened and that have not failed.
std::set<int>& OpenUnits()
{
    static std::set<int> units;
    return units;
}
// Units libf2c holds open (also those that failed), closed at the end.
std::set<int>& HeldUnits()
{
    static std::set<int> units;
    return units;
}

[[noreturn]] void Fail(int unit, const std::string& what)
{
    OpenUnits().erase(unit);
    throw Failure(unit, what);
}

void RequireOpen(int unit, const char* what)
{
    if (unit != kConsoleUnit && OpenUnits().count(unit) == 0)
        throw Failure(unit, std::string(what) + " on a unit that is not open");
}

void Check(int unit, integer rc, const char* what)
{
    if (rc != 0)
        Fail(unit, what);
}

struct FailingWrites {
    int unit = -1;
    int fromStatement = 0;
    int statements = 0;
};
FailingWrites& Failing()
{
    static FailingWrites failing;
    return failing;
}

// After a write statement: what stdio could not write is a failure too.
void CheckStream(int unit)
{
    FailingWrites& failing = Failing();
    if (unit == failing.unit && ++failing.statements >= failing.fromStatement)
        Fail(unit, "cannot write");
    if (f__cf != nullptr && (std::fflush(f__cf) != 0 || std::ferror(f__cf)))
        Fail(unit, "cannot write");
}

}  // namespace

namespace {

// The card file's copy that the card unit reads, and whether the file held
// more than was copied.
struct CardCopy {
    int unit = -1;
    std::string path;
    std::size_t mostBytes = 0;
    bool cut = false;
};
CardCopy& Cards()
{
    static CardCopy cards;
    return cards;
}

// A failed read of a card file that held more than its copy: the copy ran
// out (or held no cards where the file's bytes ended), so the failure says
// what the limit was.
[[noreturn]] void FailRead(int unit)
{
    const CardCopy& cards = Cards();
    if (unit == cards.unit && cards.cut)
        Fail(unit, cards.path + " holds more than " + ByteCountText(cards.mostBytes) + ", more than the run's cards fill");
    Fail(unit, "cannot read");
}

void CheckRead(int unit, integer rc)
{
    if (rc != 0)
        FailRead(unit);
}

// Closes a descriptor when it goes, also when a stop throws.
struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            close(fd);
    }
};

// Hands the runtime a unit on an open descriptor of the program's own, by
// the descriptor's name, so that no file's name is looked up again; path
// names the file in a failure.
void OpenFormattedOn(int unit, int fd, const char* status, const std::string& path)
{
    std::string name = "/proc/self/fd/" + std::to_string(fd);
    olist o{};
    o.oerr = 1;
    o.ounit = unit;
    o.ofnm = name.data();
    o.ofnmlen = static_cast<ftnlen>(name.size());
    o.osta = const_cast<char*>(status);
    o.ofm = const_cast<char*>("FORMATTED");
    if (f_open(&o) != 0)
        Fail(unit, "cannot open " + path);
    OpenUnits().insert(unit);
    HeldUnits().insert(unit);
}

}  // namespace

void OpenCards(int unit, const std::string& path, std::size_t mostBytes, const std::function<void()>& betweenPieces)
{
    // Opened once, only when it is a regular file (a FIFO at its name is
    // never waited on), and at most mostBytes of it are taken into a copy in
    // memory that the runtime reads: a record without a line end would
    // otherwise be read to the file's end, however large.
    const Descriptor file{OpenRegularFile(path)};
    if (file.fd < 0)
        Fail(unit, "cannot open " + path);
    const Descriptor copy{memfd_create("alscal-cards", MFD_CLOEXEC)};
    if (copy.fd < 0)
        Fail(unit, "cannot open " + path);
    std::vector<char> piece(1 << 16);
    std::size_t taken = 0;
    bool more = true;
    while (more) {
        betweenPieces();
        const std::size_t want = std::min(piece.size(), mostBytes - taken + 1);
        const ssize_t got = read(file.fd, piece.data(), want);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            Fail(unit, "cannot read " + path);
        if (got == 0)
            break;
        std::size_t keep = static_cast<std::size_t>(got);
        if (taken + keep > mostBytes) {
            keep = mostBytes - taken;  // a byte past the limit: the file holds more
            more = false;
        }
        for (std::size_t done = 0; done < keep;) {
            const ssize_t put = write(copy.fd, piece.data() + done, keep - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                Fail(unit, "cannot read " + path);
            done += static_cast<std::size_t>(put);
        }
        taken += keep;
    }
    Cards() = {unit, path, mostBytes, !more};
    OpenFormattedOn(unit, copy.fd, "OLD", path);
}

void OpenOwnFormatted(int unit, const std::string& path)
{
    // Made new by the rule of the program's own files (a link at the name is
    // removed, never followed; a FIFO or device is refused without waiting
    // on it), then handed to the runtime by its descriptor, so that the name
    // is not looked up a second time.
    const int fd = OpenOwnFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        Fail(unit, "cannot open " + path);
    const Descriptor own{fd};
    OpenFormattedOn(unit, own.fd, "UNKNOWN", path);
}

void OpenScratch(int unit)
{
    olist o{};
    o.oerr = 1;
    o.ounit = unit;
    o.osta = const_cast<char*>("SCRATCH");
    o.ofm = const_cast<char*>("UNFORMATTED");
    if (f_open(&o) != 0)
        Fail(unit, "cannot open a scratch file");
    OpenUnits().insert(unit);
    HeldUnits().insert(unit);
}

void FailWritesForTesting(int unit, int fromStatement) { Failing() = {unit, fromStatement, 0}; }

bool IsOpen(int unit) { return unit == kConsoleUnit || OpenUnits().count(unit) != 0; }

void Close(int unit)
{
    if (unit == Cards().unit)
        Cards() = CardCopy{};
    if (HeldUnits().erase(unit) == 0)
        return;
    const bool wasOpen = OpenUnits().erase(unit) != 0;
    cllist c{};
    c.cerr = 1;
    c.cunit = unit;
    const integer rc = f_clos(&c);
    if (wasOpen && rc != 0)
        throw Failure(unit, "cannot close the file");
}

void CloseAll()
{
    const std::set<int> held = HeldUnits();
    for (int unit : held) {
        try {
            Close(unit);
        } catch (const Failure&) {
        }
    }
}

void Rewind(int unit)
{
    RequireOpen(unit, "rewind");
    alist a{};
    a.aerr = 1;
    a.aunit = unit;
    Check(unit, f_rew(&a), "cannot rewind");
}

void WriteRecord(int unit, const float* values, long long count)
{
    RequireOpen(unit, "write");
    cilist c{};
    c.cierr = 1;
    c.ciunit = unit;
    Check(unit, s_wsue(&c), "cannot write");
    long long done = 0;
    while (done < count) {
        const long long chunk = std::min<long long>(count - done, 1 << 30);
        ftnint n = static_cast<ftnint>(chunk);
        Check(unit, do_uio(&n, reinterpret_cast<char*>(const_cast<float*>(values + done)), sizeof(float)),
              "cannot write");
        done += chunk;
    }
    Check(unit, e_wsue(), "cannot write");
    CheckStream(unit);
}

void ReadRecord(int unit, float* values, long long count)
{
    RequireOpen(unit, "read");
    cilist c{};
    c.cierr = 1;
    c.ciend = 1;
    c.ciunit = unit;
    Check(unit, s_rsue(&c), "cannot read");
    long long done = 0;
    while (done < count) {
        const long long chunk = std::min<long long>(count - done, 1 << 30);
        ftnint n = static_cast<ftnint>(chunk);
        Check(unit, do_uio(&n, reinterpret_cast<char*>(values + done), sizeof(float)), "cannot read");
        done += chunk;
    }
    Check(unit, e_rsue(), "cannot read");
}

Line& Line::I(int v)
{
    Item item;
    item.kind = 'i';
    item.i = v;
    items_.push_back(item);
    return *this;
}

Line& Line::Is(const int* v, int n)
{
    for (int k = 0; k < n; ++k)
        I(v[k]);
    return *this;
}

Line& Line::F(float v)
{
    Item item;
    item.kind = 'f';
    item.f = v;
    items_.push_back(item);
    return *this;
}

Line& Line::Fs(const float* v, int n)
{
    for (int k = 0; k < n; ++k)
        F(v[k]);
    return *this;
}

Line& Line::D(double v)
{
    Item item;
    item.kind = 'd';
    item.d = v;
    items_.push_back(item);
    return *this;
}

Line& Line::A(std::string_view text)
{
    Item item;
    item.kind = 'a';
    item.a = std::string(text);
    items_.push_back(item);
    return *this;
}

namespace {

// Hands the items of one statement to libf2c; false on an error.
bool PutItems(const std::vector<char>& kinds, std::vector<int>& ints, std::vector<float>& floats,
              std::vector<double>& doubles, std::vector<std::string>& texts)
{
    std::size_t ni = 0, nf = 0, nd = 0, na = 0;
    ftnint one = 1;
    for (char kind : kinds) {
        integer rc = 0;
        switch (kind) {
        case 'i': rc = do_fio(&one, reinterpret_cast<char*>(&ints[ni++]), sizeof(integer)); break;
        case 'f': rc = do_fio(&one, reinterpret_cast<char*>(&floats[nf++]), sizeof(real)); break;
        case 'd': rc = do_fio(&one, reinterpret_cast<char*>(&doubles[nd++]), sizeof(doublereal)); break;
        default: {
            std::string& t = texts[na++];
            // A zero-length item would be taken as no item at all.
            if (t.empty())
                t.push_back(' ');
            rc = do_fio(&one, t.data(), static_cast<ftnlen>(t.size()));
        }
        }
        if (rc != 0)
            return false;
    }
    return true;
}

}  // namespace

void Line::To(int unit) const
{
    RequireOpen(unit, "write");
    std::vector<char> kinds;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<std::string> texts;
    for (const Item& it : items_) {
        kinds.push_back(it.kind);
        if (it.kind == 'i') ints.push_back(it.i);
        if (it.kind == 'f') floats.push_back(it.f);
        if (it.kind == 'd') doubles.push_back(it.d);
        if (it.kind == 'a') texts.push_back(it.a);
    }
    cilist c{};
    c.cierr = 1;
    c.ciunit = unit;
    c.cifmt = const_cast<char*>(format_);
    Check(unit, s_wsfe(&c), "cannot write");
    if (!PutItems(kinds, ints, floats, doubles, texts))
        Fail(unit, "cannot write");
    Check(unit, e_wsfe(), "cannot write");
    CheckStream(unit);
}

void Line::Twice() const
{
    // Outside a run (the routines called on their own) only the console.
    if (IsOpen(kReportUnit))
        To(kReportUnit);
    To(kConsoleUnit);
}

std::string Line::Internal(int length) const
{
    std::vector<char> kinds;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<double> doubles;
    std::vector<std::string> texts;
    for (const Item& it : items_) {
        kinds.push_back(it.kind);
        if (it.kind == 'i') ints.push_back(it.i);
        if (it.kind == 'f') floats.push_back(it.f);
        if (it.kind == 'd') doubles.push_back(it.d);
        if (it.kind == 'a') texts.push_back(it.a);
    }
    std::string buffer(static_cast<std::size_t>(length), ' ');
    icilist c{};
    c.icierr = 1;
    c.iciunit = buffer.data();
    c.icirlen = length;
    c.icirnum = 1;
    c.icifmt = const_cast<char*>(format_);
    if (s_wsfi(&c) != 0 || !PutItems(kinds, ints, floats, doubles, texts) || e_wsfi() != 0)
        throw Failure(0, "internal write failed");
    return buffer;
}

std::string ReadText(int unit, const char* format, int length)
{
    RequireOpen(unit, "read");
    std::string buffer(static_cast<std::size_t>(length), ' ');
    cilist c{};
    c.cierr = 1;
    c.ciend = 1;
    c.ciunit = unit;
    c.cifmt = const_cast<char*>(format);
    CheckRead(unit, s_rsfe(&c));
    ftnint one = 1;
    CheckRead(unit, do_fio(&one, buffer.data(), static_cast<ftnlen>(length)));
    CheckRead(unit, e_rsfe());
    return buffer;
}

void ReadFloats(int unit, const std::string& format, float* values, int count)
{
    RequireOpen(unit, "read");
    std::string fmt = format;
    cilist c{};
    c.cierr = 1;
    c.ciend = 1;
    c.ciunit = unit;
    c.cifmt = fmt.data();
    CheckRead(unit, s_rsfe(&c));
    ftnint one = 1;
    for (int k = 0; k < count; ++k)
        CheckRead(unit, do_fio(&one, reinterpret_cast<char*>(&values[k]), sizeof(real)));
    CheckRead(unit, e_rsfe());
}

}  // namespace alscal_io
