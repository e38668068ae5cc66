/*
 * Turns the bytes of an EMF file into checked records and then into drawing primitives. ReadEmf
 * walks the record chain, copies each record whole, fills the header fields and compares them with
 * what the walk found; problems are reported as text in error. OfType and Primitives work on the
 * stored records afterwards without checking them again, so error has to be looked at first.
 */
#include "draw_emf_reader.h"

#include <fstream>
#include <iterator>

namespace drawtest {

// Puts four bytes together low byte first, whatever the host's byte order: DE FF FF FF gives
// 0xFFFFFFDE, which is -34. A field that would run past the record reads as 0, so a missing field
// looks like a stored zero.
std::int32_t EmfRecord::I32(std::size_t at) const
{
    if (at + 4 > bytes.size()) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(bytes[at + std::size_t(i)]) << (8 * i);
    return std::int32_t(v);
}

// Stops at the given count, the record's end or a NUL, whichever comes first. By size, a unit
// becomes one to three UTF-8 bytes: 0x00E9 gives C3 A9 and 0x20AC gives E2 82 AC.
std::string EmfRecord::Utf16(std::size_t at, std::size_t chars) const
{
    std::string out;
    for (std::size_t i = 0; i < chars && at + 2 * i + 1 < bytes.size(); ++i) {
        unsigned c = bytes[at + 2 * i] | (unsigned(bytes[at + 2 * i + 1]) << 8);
        if (c == 0) break;
        if (c < 0x80) out.push_back(char(c));
        else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// A file that cannot be opened gives an empty vector, which ReadEmf reports as having no header
// record.
std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

EmfFile ReadEmf(const std::vector<std::uint8_t>& bytes)
{
    EmfFile f;
    std::size_t at = 0;
    while (at + 8 <= bytes.size()) {
        EmfRecord r;
        r.bytes.assign(bytes.begin() + long(at), bytes.begin() + long(at + 8));
        const std::uint32_t size = r.U32(4);
        // A size below 8 could not hold the record's own type and size, and a size of 0 would keep
        // the walk in one place forever.
        if (size < 8 || size % 4 != 0 || at + size > bytes.size()) {
            f.error = "record " + std::to_string(f.records.size()) + " has a bad size";
            return f;
        }
        r.type = r.U32(0);
        r.bytes.assign(bytes.begin() + long(at), bytes.begin() + long(at + size));
        f.records.push_back(std::move(r));
        at += size;
        // Bytes after the end record stay unread, so only the size comparison further down can
        // notice them.
        if (f.records.back().type == kEmrEof) break;
    }
    if (f.records.empty() || f.records.front().type != kEmrHeader || f.records.front().bytes.size() < 88) {
        f.error = "no header record";
        return f;
    }
    const EmfRecord& h = f.records.front();
    if (h.U32(40) != 0x464D4520) {
        f.error = "no EMF signature";
        return f;
    }
    f.bounds = {h.I32(8), h.I32(12), h.I32(16), h.I32(20)};
    f.frame = {h.I32(24), h.I32(28), h.I32(32), h.I32(36)};
    f.declaredBytes = h.U32(48);
    f.declaredRecords = h.U32(52);
    f.handles = h.U32(56) & 0xFFFF;
    f.devicePixels = {h.I32(72), h.I32(76)};
    f.deviceMillimeters = {h.I32(80), h.I32(84)};
    f.description = h.Utf16(h.U32(64), h.U32(60));
    if (f.records.back().type != kEmrEof) f.error = "no end-of-file record";
    else if (f.declaredBytes != bytes.size()) f.error = "header size differs from the file size";
    else if (f.declaredRecords != f.records.size()) f.error = "header record count differs from the records";
    else {
        // Objects live in the table the header declares; a selected object is
        // either such an entry or a stock object (high bit set).
        for (const EmfRecord& r : f.records) {
            const bool creates = r.type == kEmrCreatePen || r.type == kEmrCreateBrushIndirect ||
                                 r.type == kEmrExtCreateFontIndirectW;
            const std::uint32_t index = r.U32(8);
            // With handles at 3, indexes 1 and 2 are accepted. A later bad record replaces the
            // message of an earlier one.
            if ((creates && (index == 0 || index >= f.handles)) ||
                (r.type == kEmrSelectObject && !(index & 0x80000000u) && (index == 0 || index >= f.handles)))
                f.error = "object index " + std::to_string(index) + " outside the handle table";
        }
    }
    return f;
}

// The pointers lead into records, so they hold only while this EmfFile lives and its records are
// left alone.
std::vector<const EmfRecord*> EmfFile::OfType(std::uint32_t type) const
{
    std::vector<const EmfRecord*> out;
    for (const EmfRecord& r : records)
        if (r.type == type) out.push_back(&r);
    return out;
}

std::vector<EmfPrimitive> EmfFile::Primitives() const
{
    using K = EmfPrimitive::Kind;
    std::vector<EmfPrimitive> out;
    for (const EmfRecord& r : records) {
        EmfPrimitive p{K::MoveTo, {}, {}, 0, {}};
        switch (r.type) {
        case kEmrMoveToEx: p.kind = K::MoveTo; p.points = {{r.I32(8), r.I32(12)}}; break;
        case kEmrLineTo: p.kind = K::LineTo; p.points = {{r.I32(8), r.I32(12)}}; break;
        case kEmrRectangle: p.kind = K::Rectangle; p.rect = {r.I32(8), r.I32(12), r.I32(16), r.I32(20)}; break;
        case kEmrEllipse: p.kind = K::Ellipse; p.rect = {r.I32(8), r.I32(12), r.I32(16), r.I32(20)}; break;
        case kEmrSetPixelV: p.kind = K::Pixel; p.points = {{r.I32(8), r.I32(12)}}; p.color = r.U32(16); break;
        case kEmrPolyline:
            p.kind = K::Polyline;
            for (std::uint32_t i = 0; i < r.U32(24); ++i) p.points.push_back({r.I32(28 + 8 * i), r.I32(32 + 8 * i)});
            break;
        case kEmrPolyline16:
            p.kind = K::Polyline;
            for (std::uint32_t i = 0; i < r.U32(24); ++i) {
                std::uint32_t xy = r.U32(28 + 4 * i);
                // The low half is x and the high half y, each cast to keep its sign: 0xFFFF0005 is
                // (5, -1).
                p.points.push_back({std::int16_t(xy & 0xFFFF), std::int16_t(xy >> 16)});
            }
            break;
        case kEmrExtTextOutW:
            p.kind = K::Text;
            p.points = {{r.I32(36), r.I32(40)}};
            p.text = r.Utf16(r.U32(48), r.U32(44));
            break;
        // Goes straight to the next record, past the push_back below, so records that set state or
        // create objects add no primitive.
        default: continue;
        }
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace drawtest
