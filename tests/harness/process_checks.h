// Checks shared by the process tests: how an answer and an error look.
#pragma once

#include "harness/helper_process.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

namespace helper::testing {

// Exactly one error line with this message, status 1, nothing on standard error.
inline void expectErrorLine(const HelperRun& run, const std::string& message,
                            const std::string& what) {
  EXPECT_EQ(run.status, 1) << what;
  EXPECT_EQ(run.err, "") << what;
  EXPECT_EQ(run.out, nlohmann::json({{"error", message}}).dump() + "\n") << what;
}

// The one line of a run, parsed, whatever its status; nothing may be on standard error.
inline nlohmann::json onlyLine(const HelperRun& run, const std::string& what = "") {
  EXPECT_EQ(run.err, "") << what;
  auto objects = run.objects();
  EXPECT_EQ(objects.size(), 1u) << what << ": " << run.out.substr(0, 200);
  return objects.empty() ? nlohmann::json() : objects[0];
}

// The one answer line of a run that must end with status 0 and nothing on standard error.
inline nlohmann::json answerOf(const HelperRun& run, const std::string& what = "") {
  EXPECT_EQ(run.status, 0) << what << ": " << run.out.substr(0, 200);
  return onlyLine(run, what);
}

}  // namespace helper::testing
