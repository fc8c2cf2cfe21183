// The helper: one request on standard input, its answer on standard output.
#include "platform/platform.h"
#include "protocol/dispatch.h"
#include "protocol/request.h"

int main() {
  // Nothing happens before the host has closed standard input.
  std::string input = helper::protocol::readStandardInput();
  helper::protocol::dispatch(input, &helper::platform::makePlatform);
  return 0;
}
