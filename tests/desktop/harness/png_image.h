// Decoding of the PNG images the helper answers with, for assertions on their content.
//
// Error rule: an answer that is not Base64 of a PNG decodes to nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace helper::testing::desktop {

struct RgbImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, rows top to bottom

  // The pixel at x, y as 0xRRGGBB.
  std::uint32_t at(std::uint32_t x, std::uint32_t y) const;
  // How many distinct colours the image holds (a blank image has one).
  std::size_t colourCount() const;
};

// The image a "screenshot" answer's "base64" text holds, or nothing.
std::optional<RgbImage> decodePngBase64(const std::string& base64);

}  // namespace helper::testing::desktop
