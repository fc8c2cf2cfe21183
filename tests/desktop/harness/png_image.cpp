#include "harness/png_image.h"

#include <openssl/evp.h>
#include <png.h>

#include <climits>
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
  // The decoder counts padding as bytes; a text that is not whole groups of four is refused.
  if (base64.size() % 4 != 0 || base64.size() > INT_MAX) return std::nullopt;
  std::vector<unsigned char> bytes(base64.size() / 4 * 3);
  int decodedLength =
      EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                      static_cast<int>(base64.size()));
  if (decodedLength < 0) return std::nullopt;
  std::size_t length = static_cast<std::size_t>(decodedLength);
  if (base64.ends_with("=="))
    length -= 2;
  else if (base64.ends_with("="))
    length -= 1;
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
