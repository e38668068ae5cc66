/*
 * Draws into a 32-bit image in memory and hands the result out as pixels, BMP or PNG. The Impl is
 * both the image's owner and the draw target that the DC base class holds, so drawing calls reach
 * the same image that the read methods look at. Each method that reads pixel data calls
 * FlushWideLines first, directly or through Pixels(). File output is encoded from that image and
 * passed to the writers in bmp_writer.
 */
#include "platform/draw/bitmap_dc.h"

#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <stdexcept>

#include "platform/draw/bmp_writer.h"
#include "platform/draw/painter_target.h"
#include "platform/huge_pages.h"

namespace platform {

struct BitmapDC::Impl : public PainterTarget {
    // A width or height below 1 becomes 1, so a null image at the next check means that the
    // allocation failed and not that the size was empty.
    explicit Impl(int width, int height) : image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32)
    {
        if (image.isNull()) throw std::runtime_error("Not enough memory for a bitmap of this size.");
        // A large page (the 5300 x 6000 export holds 127 MB) takes huge pages.
        PreferHugePages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
        image.fill(Qt::white);
        painter.begin(&image);
        PreparePainter(painter);
    }
    // The painter must stop before the image it paints on is destroyed.
    ~Impl() override { painter.end(); }
    QPainter& Painter() override { return painter; }
    QImage* DirectImage() override { return &image; }

    QImage image;
    QPainter painter;
};

BitmapDC::BitmapDC(int width, int height) : BitmapDC(std::make_unique<Impl>(width, height)) {}

// The base class takes ownership, which leaves the impl parameter null. The typed pointer is
// therefore fetched back from Target(), and the cast holds because this constructor only ever
// passes an Impl.
BitmapDC::BitmapDC(std::unique_ptr<Impl> impl) : DC(std::move(impl)) { impl_ = static_cast<Impl*>(&Target()); }

BitmapDC::~BitmapDC() = default;

int BitmapDC::Width() const { return impl_->image.width(); }
int BitmapDC::Height() const { return impl_->image.height(); }

Color BitmapDC::GetPixel(int x, int y) const
{
    // Checked first because QImage::pixel needs coordinates inside the image.
    if (x < 0 || y < 0 || x >= Width() || y >= Height()) return Color{};
    impl_->FlushWideLines();
    QRgb c = impl_->image.pixel(x, y);
    return Color(std::uint8_t(qRed(c)), std::uint8_t(qGreen(c)), std::uint8_t(qBlue(c)));
}

// Rows of 32-bit pixels have no padding, so the words run on without gaps and row y starts at y *
// Width(). The pointer leads into the live image: it must not outlive this object, and later
// drawing shows through it.
const std::uint32_t* BitmapDC::Pixels() const
{
    impl_->FlushWideLines();
    return reinterpret_cast<const std::uint32_t*>(impl_->image.constBits());
}

std::vector<std::uint8_t> BitmapDC::BmpBytes(int bitsPerPixel, const std::vector<Color>& palette) const
{
    return EncodeBmp(Pixels(), Width(), Height(), bitsPerPixel, palette);
}

bool BitmapDC::SaveBmp(const std::string& path, int bitsPerPixel, std::string* error,
                       const std::vector<Color>& palette) const
{
    return WriteBmpFile(path, Pixels(), Width(), Height(), bitsPerPixel, palette, error);
}

// An empty result means that encoding failed; SavePng relies on this to tell failure from a
// picture.
std::vector<std::uint8_t> BitmapDC::PngBytes() const
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    impl_->FlushWideLines();
    if (!impl_->image.save(&buffer, "PNG"))
        return {};
    return std::vector<std::uint8_t>(data.begin(), data.end());
}

bool BitmapDC::SavePng(const std::string& path, std::string* error) const
{
    std::vector<std::uint8_t> bytes = PngBytes();
    if (bytes.empty()) {
        if (error) *error = "The picture could not be encoded as PNG.";
        return false;
    }
    return WriteFileAtomically(path, bytes, error);
}

}  // namespace platform
