/*
 * Encodes an RGB32 QImage to PNG bytes in memory in three ways, so a benchmark can compare speed
 * and size on the same image. Qt's writer is steered only by its quality value, and libpng by a
 * chosen row filter, zlib level and strategy. deflatePng filters the rows itself, compresses the
 * whole image with libdeflate in one call, and builds the signature and chunks by hand through
 * appendChunk.
 */
#pragma once

// PNG encoders measured against each other for screen images (RGB32 in, 8-bit RGB out).

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <libdeflate.h>
#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

// Qt's writer at a quality setting (-1: Qt's default).
inline QByteArray qtPng(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(quality);
    writer.write(image);
    return bytes;
}

// libpng with a fixed row filter and zlib level, fed the 32-bit pixels directly.
inline QByteArray libpngPng(const QImage &image, int filters, int level, int strategy)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here; the structures are freed and an empty array is
    // returned, so a failed encode shows as zero bytes.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, 0, filters);
    png_set_compression_level(png, level);
    png_set_compression_strategy(png, strategy);
    png_write_info(png, info);
    // On little-endian machines RGB32 pixels lie in memory as B, G, R and an unused byte. These
    // two calls swap the channel order and drop the fourth byte, so scan lines go to libpng
    // unconverted.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, image.constScanLine(y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

namespace candidates {

inline void appendChunk(QByteArray &out, const char type[4], const uint8_t *data, size_t length)
{
    // Chunk layout: a 4-byte big-endian data length, the 4-byte type, the data, then a big-endian
    // CRC-32 over the type and data but not the length.
    const uint8_t header[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                               uint8_t(type[0]),      uint8_t(type[1]),      uint8_t(type[2]),     uint8_t(type[3])};
    out.append(reinterpret_cast<const char *>(header), 8);
    out.append(reinterpret_cast<const char *>(data), qsizetype(length));
    uint32_t crc = libdeflate_crc32(0, header + 4, 4);
    if (length > 0) // libdeflate_crc32 answers 0 for a null buffer
        crc = libdeflate_crc32(crc, data, length);
    const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.append(reinterpret_cast<const char *>(tail), 4);
}

} // namespace candidates

// Rows filtered with "Sub" (1) or "Up" (2), deflated in one go by libdeflate.
inline QByteArray deflatePng(const QImage &image, int filter, int level)
{
    const int width = image.width(), height = image.height();
    const size_t rowBytes = size_t(width) * 3;
    const size_t rawSize = (rowBytes + 1) * size_t(height);
    std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize]);
    std::vector<uint8_t> rgb(rowBytes), previous(rowBytes, 0);
    for (int y = 0; y < height; ++y) {
        const auto *pixels = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // Each RGB32 pixel is 0xffRRGGBB, so shifts of 16, 8 and 0 pick red, green and blue.
            rgb[size_t(x) * 3] = uint8_t(pixels[x] >> 16);
            rgb[size_t(x) * 3 + 1] = uint8_t(pixels[x] >> 8);
            rgb[size_t(x) * 3 + 2] = uint8_t(pixels[x]);
        }
        uint8_t *out = raw.get() + size_t(y) * (rowBytes + 1);
        out[0] = uint8_t(filter);
        // Sub stores each byte minus the same channel of the pixel to its left, with the first
        // pixel stored unchanged. The uint8_t arithmetic wraps, so 10 minus 250 gives 16.
        if (filter == 1) {
            std::memcpy(out + 1, rgb.data(), 3);
            for (size_t i = 3; i < rowBytes; ++i)
                out[1 + i] = uint8_t(rgb[i] - rgb[i - 3]);
        } else {
            // Up subtracts the byte above. previous starts at zero, so row 0 is stored as is, and
            // the swap makes this row the next row's reference.
            for (size_t i = 0; i < rowBytes; ++i)
                out[1 + i] = uint8_t(rgb[i] - previous[i]);
            previous.swap(rgb);
        }
    }
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    // A 1920x1080 image gives 1080 rows of 1 filter byte plus 5760 colour bytes, 6,221,880 bytes
    // in all. The bound sizes the output buffer so one call can hold the whole stream.
    const size_t bound = libdeflate_zlib_compress_bound(compressor, rawSize);
    std::unique_ptr<uint8_t[]> compressed(new uint8_t[bound]);
    const size_t length = libdeflate_zlib_compress(compressor, raw.get(), rawSize, compressed.get(), bound);
    libdeflate_free_compressor(compressor);

    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // The last five bytes are bit depth 8, colour type 2 (truecolour RGB), compression method 0,
    // filter method 0 and no interlace.
    const uint8_t header[13] = {uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                                uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                                8, 2, 0, 0, 0};
    candidates::appendChunk(png, "IHDR", header, sizeof header);
    candidates::appendChunk(png, "IDAT", compressed.get(), length);
    candidates::appendChunk(png, "IEND", nullptr, 0);
    return png;
}
