// Work begun on a thread of its own, for an answer the request takes later.
//
// Error rule: nothing throws; without a thread to spare the future is empty, and the caller
// does the work itself when it needs the answer.
#pragma once

#include <future>
#include <system_error>
#include <type_traits>
#include <utility>

namespace helper::platform::posix {

// The work's answer to come, or an empty future when no thread can be had.
template <typename Work>
std::future<std::invoke_result_t<Work>> workAhead(Work work) {
  try {
    return std::async(std::launch::async, std::move(work));
  } catch (const std::system_error&) {
    return {};
  }
}

}  // namespace helper::platform::posix
