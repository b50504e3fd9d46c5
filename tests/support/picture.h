// A PNG file read back for its pixels, freed with it.
#pragma once

#include <winsys/png.h>

#include <cstddef>
#include <cstdint>
#include <string>

struct Picture {
    WsimImage image{};
    explicit Picture(const std::string& path) : image(wsim_load_image(path.c_str())) {}
    ~Picture() { wsim_free_image(&image); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    uint32_t at(int x, int y) const {
        return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFFu;
    }
};
