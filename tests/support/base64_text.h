// The whole Base64 text of a byte string, joined from the helper's pieces: for fixtures that
// carry raw bytes and for comparing whole texts.
#pragma once

#include "support/base64.h"

#include <string>
#include <string_view>

namespace helper::testing {

inline std::string base64Text(std::string_view bytes) {
  std::string text;
  support::Base64Pieces pieces(bytes);
  for (auto piece = pieces.next(); !piece.empty(); piece = pieces.next()) text += piece;
  return text;
}

}  // namespace helper::testing
