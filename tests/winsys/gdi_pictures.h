// Tiny bitmaps drawn as text, one character a pixel, for exact comparisons.
#pragma once

#include <winsys/sim.h>
#include <winsys/winsys.h>

#include <string>
#include <vector>

namespace pictures {

using Picture = std::vector<std::string>;

// A pixel holds its character's code, so any value a test did not draw shows as '?'.
inline uint32_t pixel_of(char c) {
    return static_cast<unsigned char>(c);
}
inline char char_of(uint32_t pixel) {
    return pixel >= 0x20 && pixel < 0x7F ? static_cast<char>(pixel) : '?';
}

inline std::vector<uint32_t> pixels_of(const Picture& picture) {
    std::vector<uint32_t> out;
    for (const std::string& row : picture)
        for (char c : row) out.push_back(pixel_of(c));
    return out;
}

inline Picture picture_of(const uint32_t* pixels, int width, int height) {
    Picture out(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[y] += char_of(pixels[y * width + x]);
    return out;
}

// A bitmap selected into its own memory context for the span of a test.
class Canvas {
  public:
    explicit Canvas(const Picture& picture)
        : width_(static_cast<int16_t>(picture.at(0).size())),
          height_(static_cast<int16_t>(picture.size())) {
        std::vector<uint32_t> bits = pixels_of(picture);
        bitmap_ = CreateBitmap(width_, height_, 1, 32, bits.data());
        dc_ = CreateCompatibleDC(0);
        previous_ = SelectObject(dc_, bitmap_);
    }
    Canvas(int16_t width, int16_t height, char fill)
        : Canvas(Picture(static_cast<size_t>(height),
                         std::string(static_cast<size_t>(width), fill))) {}
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    std::vector<uint32_t> pixels() const {
        std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
        GetBitmapBits(bitmap_, static_cast<LONG>(out.size() * 4), out.data());
        return out;
    }
    Picture picture() const { return picture_of(pixels().data(), width_, height_); }

  private:
    int16_t width_;
    int16_t height_;
    HBITMAP bitmap_ = 0;
    HDC dc_ = 0;
    HGDIOBJ previous_ = 0;
};

} // namespace pictures
