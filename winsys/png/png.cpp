// PNG files for screenshots and reference images.  libpng reports errors by
// longjmp, so every call into it happens in a function that owns no C++
// object; buffers live in a record owned by the caller, which frees them.
#include <winsys/png.h>

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kMaxSide = 16384; // the largest screen

// libpng requires that an error handler never return, so this jumps to the setjmp at the top of
// write_png or read_png, which then answers false; the message text is dropped.
void on_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void on_warning(png_structp, png_const_charp) {}

// Filled and released by wsim_save_image. It has no destructor, so each exit after the file opens
// must end in a commit or a discard.
struct Writer {
    WinsysFile* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep row = nullptr;
};

// Turns a failed file write into a libpng error, which abandons the encoding at once instead of
// carrying on with a truncated stream.
void write_bytes(png_structp png, png_bytep data, size_t size) {
    if (!winsys_file_write(static_cast<WinsysFile*>(png_get_io_ptr(png)), data, size))
        png_error(png, "write failed");
}
void flush_nothing(png_structp) {} // the file is flushed once, when committed

bool write_png(Writer* w, const WsimImage* image) {
    if (setjmp(png_jmpbuf(w->png))) return false;
    png_set_write_fn(w->png, w->file, write_bytes, flush_nothing);
    png_set_IHDR(w->png, w->info, static_cast<png_uint_32>(image->width),
                 static_cast<png_uint_32>(image->height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(w->png, w->info);
    for (int y = 0; y < image->height; ++y) {
        const uint32_t* src = image->pixels + static_cast<size_t>(y) * image->width;
        for (int x = 0; x < image->width; ++x) {
            // Pixels are 0x00RRGGBB and PNG wants the bytes R, G, B: 0x00336699 is stored as 33,
            // 66, 99, and the top byte is ignored.
            w->row[3 * x] = static_cast<png_byte>(src[x] >> 16);
            w->row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
            w->row[3 * x + 2] = static_cast<png_byte>(src[x]);
        }
        png_write_row(w->png, w->row);
    }
    png_write_end(w->png, w->info);
    return true;
}

struct Reader {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytepp rows = nullptr;
    uint32_t* pixels = nullptr; // delete[], as wsim_free_image does
    int width = 0;
    int height = 0;
};

// Expects the file positioned just past its 8 signature bytes. Allocations go into the record as
// they are made, so after a jump the caller can still find and free them.
bool read_png(Reader* r) {
    if (setjmp(png_jmpbuf(r->png))) return false;
    png_init_io(r->png, r->file);
    png_set_sig_bytes(r->png, 8);
    // Larger images fail inside png_read_info, before any pixel memory is requested.
    png_set_user_limits(r->png, kMaxSide, kMaxSide);
    png_read_info(r->png, r->info);
    // Whatever the file holds arrives as 8-bit RGBA, four bytes a pixel, so
    // rows can be read straight into the image and converted in place.
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    // Images without alpha get a fourth byte of 0xFF; those with alpha keep their own.
    png_set_filler(r->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r->png);
    // Applies the conversions requested above to the info, so the row size checked below is the
    // converted one.
    png_read_update_info(r->png, r->info);
    const png_uint_32 width = png_get_image_width(r->png, r->info);
    const png_uint_32 height = png_get_image_height(r->png, r->info);
    // A row of any other size would not fit its slot in the pixel array: a width of 100 must give
    // exactly 400 bytes.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
        png_get_rowbytes(r->png, r->info) != width * 4)
        return false;
    r->pixels = new (std::nothrow) uint32_t[static_cast<size_t>(width) * height];
    r->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (!r->pixels || !r->rows) return false;
    for (png_uint_32 y = 0; y < height; ++y)
        r->rows[y] = reinterpret_cast<png_bytep>(r->pixels + static_cast<size_t>(y) * width);
    png_read_image(r->png, r->rows);
    png_read_end(r->png, nullptr);
    // Each pixel is copied out before its own four bytes are overwritten. Bytes 33, 66, 99, FF
    // become 0x00336699 on either byte order; alpha is dropped, not blended.
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        png_byte rgba[4];
        std::memcpy(rgba, r->pixels + i, 4);
        r->pixels[i] = (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
    }
    r->width = static_cast<int>(width);
    r->height = static_cast<int>(height);
    return true;
}

} // namespace

BOOL wsim_save_image(const char* path, const WsimImage* image) {
    if (!path || !image || !image->pixels || image->width <= 0 || image->height <= 0) {
        errno = EINVAL;
        return FALSE;
    }
    Writer w;
    w.file = winsys_file_open(path);
    if (!w.file) return FALSE;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (w.png) w.info = png_create_info_struct(w.png);
    w.row = static_cast<png_bytep>(std::malloc(static_cast<size_t>(image->width) * 3));
    // A failed write replaces this with its own errno, which the discard below hands back to the
    // caller.
    errno = ENOMEM; // what a failure before any write means
    bool ok = w.png && w.info && w.row && write_png(&w, image);
    png_destroy_write_struct(w.png ? &w.png : nullptr, w.info ? &w.info : nullptr);
    std::free(w.row);
    if (!ok) {
        winsys_file_discard(w.file); // the target stays as it was
        return FALSE;
    }
    // Only here does the image reach its target; the commit frees the file record whether it
    // succeeds or not.
    return winsys_file_commit(w.file);
}

// A zero hwnd captures the whole screen. A capture without pixels is refused by wsim_save_image.
BOOL wsim_save_screenshot(const char* path, HWND hwnd) {
    WsimImage image = hwnd ? wsim_capture_window(hwnd) : wsim_capture_screen();
    BOOL ok = wsim_save_image(path, &image);
    wsim_free_image(&image);
    return ok;
}

// Any failure answers a zeroed image with null pixels; on success the caller owns the pixels and
// releases them with wsim_free_image.
WsimImage wsim_load_image(const char* path) {
    WsimImage image{};
    if (!path) return image;
    Reader r;
    r.file = std::fopen(path, "rb");
    if (!r.file) return image;
    png_byte signature[8];
    bool ok = std::fread(signature, 1, sizeof signature, r.file) == sizeof signature &&
              png_sig_cmp(signature, 0, sizeof signature) == 0;
    if (ok) {
        r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
        if (r.png) r.info = png_create_info_struct(r.png);
        ok = r.png && r.info && read_png(&r);
        png_destroy_read_struct(r.png ? &r.png : nullptr, r.info ? &r.info : nullptr, nullptr);
    }
    std::fclose(r.file);
    // Only the table of row pointers goes; the pixels it pointed into are a separate allocation.
    std::free(r.rows);
    if (!ok) {
        // Decoding may fail after the pixels were allocated, for instance on a truncated file.
        delete[] r.pixels;
        return image;
    }
    image.pixels = r.pixels;
    // The narrowing loses nothing, as read_png accepts at most 16384 a side and int16_t holds
    // 32767.
    image.width = static_cast<int16_t>(r.width);
    image.height = static_cast<int16_t>(r.height);
    return image;
}
