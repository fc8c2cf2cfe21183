#include "platform/linux/capture/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace helper::platform::freedesktop {
namespace {

[[noreturn]] void failQuietly(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void ignoreWarning(png_structp, png_const_charp) {}

struct WriteStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStruct() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// The encoding proper. libpng reports errors by longjmp, so nothing with a destructor is
// made between the setjmp and the end of this function.
bool encode(png_structp png, png_infop info, std::FILE* file, const ImageRows& image,
            std::uint8_t* rgbRow) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, kPngCompressionLevel);
  // One cheap filter: most of the gain on screen contents for a fraction of adaptive filtering.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_write_info(png, info);
  if (isBgrx(image.format)) {
    // The X server's own layout: libpng reorders and drops the unused byte as it writes.
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    for (std::size_t y = 0; y < image.height; ++y) {
      png_write_row(png, const_cast<png_bytep>(image.data + y * image.stride));
    }
  } else {
    for (std::size_t y = 0; y < image.height; ++y) {
      rgbRowOf(image.format, image.data + y * image.stride, image.width, rgbRow);
      png_write_row(png, rgbRow);
    }
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool writePngFile(const std::string& path, const ImageRows& image) {
  if (!image.data || image.width == 0 || image.height == 0 || !readable(image.format)) {
    return false;
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::FILE* file = ::fdopen(fd, "wb");
  if (!file) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  std::vector<std::uint8_t> rgbRow(image.width * 3);
  bool written = false;
  {
    WriteStruct writer;
    writer.png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failQuietly, ignoreWarning);
    if (writer.png) writer.info = png_create_info_struct(writer.png);
    if (writer.info) written = encode(writer.png, writer.info, file, image, rgbRow.data());
  }
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  if (!written) ::unlink(path.c_str());
  return written;
}

}  // namespace helper::platform::freedesktop
