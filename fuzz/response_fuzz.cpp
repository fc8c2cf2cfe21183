// The writers of protocol/response.h for the fuzz targets: lines are recorded in memory instead
// of written, and the end of the process is an exception the target catches.
#include "protocol/answer_line.h"
#include "protocol/response.h"
#include "recorded_output.h"
#include "support/base64.h"

namespace helper {
namespace {

std::vector<std::string>& lines() {
  static std::vector<std::string> recorded;
  return recorded;
}

}  // namespace

namespace fuzz {

const std::vector<std::string>& recordedLines() { return lines(); }

void clearRecordedLines() { lines().clear(); }

}  // namespace fuzz

namespace protocol {

void emit(const Answer& object) {
  if (auto line = answerLine(object)) lines().push_back(std::move(*line));
}

void emitWithBase64(Answer object, const std::string& key, std::string_view bytes) {
  std::string text;
  support::Base64Pieces pieces(bytes);
  for (auto piece = pieces.next(); !piece.empty(); piece = pieces.next()) text.append(piece);
  object.erase(key);
  object[key] = std::move(text);
  emit(object);
}

void error(const std::string& message) {
  if (auto line = answerLine(Answer{{"error", message}})) lines().push_back(std::move(*line));
  throw fuzz::ProcessEnd{1};
}

void endProcess(int status) { throw fuzz::ProcessEnd{status}; }

}  // namespace protocol
}  // namespace helper
