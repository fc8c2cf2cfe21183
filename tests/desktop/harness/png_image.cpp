#include "harness/png_image.h"

#include <png.h>
#include <sodium.h>

#include <cstring>
#include <unordered_set>

namespace helper::testing::desktop {

std::uint32_t RgbImage::at(std::uint32_t x, std::uint32_t y) const {
  auto offset = (static_cast<std::size_t>(y) * width + x) * 3;
  return (std::uint32_t{rgb[offset]} << 16) | (std::uint32_t{rgb[offset + 1]} << 8) |
         rgb[offset + 2];
}

std::size_t RgbImage::colourCount() const {
  std::unordered_set<std::uint32_t> colours;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) colours.insert(at(x, y));
  }
  return colours.size();
}

std::optional<RgbImage> decodePngBase64(const std::string& base64) {
  std::vector<unsigned char> bytes(base64.size());
  std::size_t length = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), base64.data(), base64.size(), nullptr, &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), length)) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbImage decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return decoded;
}

}  // namespace helper::testing::desktop
