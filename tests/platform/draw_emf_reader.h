#pragma once
// A small reader of EMF files for the drawing tests: checks the header and the
// record chain and decodes the records the device contexts write.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"

namespace drawtest {

enum EmfType : std::uint32_t {
    kEmrHeader = 1, kEmrPolyline = 4, kEmrSetWindowExtEx = 9, kEmrSetWindowOrgEx = 10, kEmrSetViewportExtEx = 11,
    kEmrSetViewportOrgEx = 12, kEmrEof = 14, kEmrSetPixelV = 15, kEmrSetMapMode = 17, kEmrSetBkMode = 18,
    kEmrSetTextAlign = 22, kEmrSetTextColor = 24, kEmrSetBkColor = 25, kEmrMoveToEx = 27, kEmrSelectObject = 37,
    kEmrCreatePen = 38, kEmrCreateBrushIndirect = 39, kEmrEllipse = 42, kEmrRectangle = 43, kEmrLineTo = 54,
    kEmrExtCreateFontIndirectW = 82, kEmrExtTextOutW = 84, kEmrPolyline16 = 87,
};

struct EmfRecord {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;  // whole record, type and size included
    std::int32_t I32(std::size_t at) const;
    std::uint32_t U32(std::size_t at) const { return std::uint32_t(I32(at)); }
    std::string Utf16(std::size_t at, std::size_t chars) const;  // as UTF-8, up to the first NUL
};

// A drawing record decoded to logical coordinates.
struct EmfPrimitive {
    enum class Kind { MoveTo, LineTo, Polyline, Rectangle, Ellipse, Pixel, Text };
    Kind kind;
    std::vector<platform::Point> points;
    platform::Rect rect;
    std::uint32_t color = 0;
    std::string text;
};

struct EmfFile {
    std::string error;  // empty when the file is well formed
    platform::Rect bounds;  // inclusive device units
    platform::Rect frame;   // 0.01 mm
    platform::Size devicePixels;
    platform::Size deviceMillimeters;
    std::uint32_t declaredBytes = 0;
    std::uint32_t declaredRecords = 0;
    std::uint32_t handles = 0;  // size of the object table, entry 0 reserved
    std::string description;  // application part, before the first NUL
    std::vector<EmfRecord> records;

    std::vector<const EmfRecord*> OfType(std::uint32_t type) const;
    std::vector<EmfPrimitive> Primitives() const;
};

EmfFile ReadEmf(const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadBytes(const std::string& path);

}  // namespace drawtest
