#include "library/PngEncoder.h"

#include <libdeflate.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace PngEncoder {
namespace {

void putBigEndian(uint8_t *out, uint32_t value)
{
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

void appendChunk(QByteArray &png, const char type[4], const uint8_t *data, size_t length)
{
    uint8_t header[8];
    putBigEndian(header, uint32_t(length));
    std::memcpy(header + 4, type, 4);
    png.append(reinterpret_cast<const char *>(header), 8);
    if (length > 0)
        png.append(reinterpret_cast<const char *>(data), qsizetype(length));
    uint32_t crc = libdeflate_crc32(0, header + 4, 4);
    if (length > 0) // libdeflate_crc32 answers 0 for a null buffer
        crc = libdeflate_crc32(crc, data, length);
    uint8_t tail[4];
    putBigEndian(tail, crc);
    png.append(reinterpret_cast<const char *>(tail), 4);
}

// Buffers are left uninitialised: zero-filling tens of megabytes that are written (or, for
// the compressor's bound, mostly never touched) costs as much as the filtering itself.
using Bytes = std::unique_ptr<uint8_t[]>;

// The scanlines as PNG wants them: a filter byte, then the row minus the row above.
Bytes filteredRows(const QImage &image, bool alpha, size_t *size)
{
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const int channels = alpha ? 4 : 3;
    const size_t rowBytes = size_t(image.width()) * size_t(channels);
    *size = (rowBytes + 1) * size_t(image.height());
    Bytes raw(new uint8_t[*size]);
    std::vector<uint8_t> row(rowBytes), above(rowBytes, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto *pixels = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uint8_t *bytes = row.data();
        for (int x = 0; x < image.width(); ++x) {
            // Opaque pixels are the same premultiplied or not; only the others need dividing.
            const QRgb pixel = premultiplied && qAlpha(pixels[x]) != 255 ? qUnpremultiply(pixels[x]) : pixels[x];
            *bytes++ = uint8_t(qRed(pixel));
            *bytes++ = uint8_t(qGreen(pixel));
            *bytes++ = uint8_t(qBlue(pixel));
            if (alpha)
                *bytes++ = uint8_t(qAlpha(pixel));
        }
        uint8_t *out = raw.get() + size_t(y) * (rowBytes + 1);
        out[0] = 2; // Up
        for (size_t i = 0; i < rowBytes; ++i)
            out[1 + i] = uint8_t(row[i] - above[i]);
        row.swap(above);
    }
    return raw;
}

} // namespace

std::optional<QByteArray> encode(const QImage &source, int level)
{
    if (source.isNull())
        return std::nullopt;
    const bool alpha = source.hasAlphaChannel();
    // 32-bit pixels are read as they are (premultiplied ones are divided while reading);
    // anything else is converted first.
    const bool direct = source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
        || source.format() == QImage::Format_ARGB32_Premultiplied;
    const QImage image = direct ? source : source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull())
        return std::nullopt;

    try {
        size_t rawSize = 0;
        const Bytes raw = filteredRows(image, alpha, &rawSize);
        std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
            libdeflate_alloc_compressor(level), &libdeflate_free_compressor);
        if (!compressor)
            return std::nullopt;
        const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);
        const Bytes compressed(new uint8_t[bound]);
        const size_t length = libdeflate_zlib_compress(compressor.get(), raw.get(), rawSize, compressed.get(), bound);
        if (length == 0)
            return std::nullopt;

        QByteArray png("\x89PNG\r\n\x1a\n", 8);
        png.reserve(qsizetype(length) + 128);
        uint8_t header[13];
        putBigEndian(header, uint32_t(image.width()));
        putBigEndian(header + 4, uint32_t(image.height()));
        header[8] = 8;              // bits per channel
        header[9] = alpha ? 6 : 2;  // RGBA or RGB
        header[10] = header[11] = header[12] = 0;
        appendChunk(png, "IHDR", header, sizeof header);
        if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
            uint8_t physical[9];
            putBigEndian(physical, uint32_t(image.dotsPerMeterX()));
            putBigEndian(physical + 4, uint32_t(image.dotsPerMeterY()));
            physical[8] = 1; // per metre
            appendChunk(png, "pHYs", physical, sizeof physical);
        }
        appendChunk(png, "IDAT", compressed.get(), length);
        appendChunk(png, "IEND", nullptr, 0);
        return png;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

} // namespace PngEncoder

std::optional<QByteArray> pngData(const QImage &image)
{
    // libdeflate level 3 with the Up filter: of the settings measured by bench_capture, the
    // fastest whose files stay within 15 % of Qt's default PNG setting.
    return PngEncoder::encode(image, 3);
}
