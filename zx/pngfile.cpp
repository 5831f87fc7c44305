// PNG encoding into memory with libpng; the file is written by the atomic file writer.
#include "pngfile.h"

#include <png.h>

#include "codefile.h"

namespace spectrum {

namespace {

// libpng hands over the encoded file piece by piece; the io pointer is the string that EncodeRows
// passed to png_set_write_fn, so the pieces join up there in order.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// Given instead of null, because libpng would replace a null flush function by its default, which
// takes the io pointer for a FILE*.
void NoFlush(png_structp) {}

// libpng leaves a failing write through longjmp: nothing with a destructor lives here.
bool EncodeRows(png_bytepp rows, int width, int height, std::string* out, const char** failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        *failure = "libpng could not start";
        return false;
    }
    // setjmp returns 0 at first and control goes on below; an error inside a later libpng call
    // jumps back here with a nonzero value. The pixel and row vectors belong to EncodePng, so the
    // jump skips no destructor of theirs.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *failure = "libpng could not encode the picture";
        return false;
    }
    png_set_write_fn(png, out, &AppendBytes, &NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodePng(const std::vector<uint32_t>& pixels, int width, int height, std::string& bytes,
               std::string& error) {
    // The signs are tested before the casts, since a negative int would turn into a huge size_t;
    // the product is taken in size_t, not int.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) {
        error = "the picture has no pixels or not width x height of them";
        return false;
    }
    std::vector<png_byte> rgb(pixels.size() * 3);
    for (size_t k = 0; k < pixels.size(); ++k) {
        // The cast keeps the low eight bits: 0xFF12AB34 gives 0x12, 0xAB and 0x34.
        rgb[3 * k] = static_cast<png_byte>(pixels[k] >> 16);
        rgb[3 * k + 1] = static_cast<png_byte>(pixels[k] >> 8);
        rgb[3 * k + 2] = static_cast<png_byte>(pixels[k]);
    }
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    // The row pointers point into rgb, which must not be resized until EncodeRows returns. With
    // width 320, row 2 starts at byte 1920.
    for (int y = 0; y < height; ++y) rows[static_cast<size_t>(y)] = &rgb[static_cast<size_t>(y) * width * 3];
    bytes.clear();
    const char* failure = nullptr;
    if (!EncodeRows(rows.data(), width, height, &bytes, &failure)) {
        error = failure;
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height,
              std::string& error) {
    std::string bytes;
    return EncodePng(pixels, width, height, bytes, error) && WriteFileAtomically(path, bytes, error);
}

}  // namespace spectrum
