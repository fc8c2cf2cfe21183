#include "platform/linux/speech/pulse_connection.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>

namespace helper::platform::freedesktop {
namespace {

// Wakes the thread waiting in establish() whenever the context's state changes.
void signalState(pa_context*, void* mainLoop) {
  pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(mainLoop), 0);
}

// Waits, under the lock, for an operation to finish; false when the connection failed.
bool await(pa_threaded_mainloop* mainLoop, pa_operation* operation) {
  if (!operation) return false;
  while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
    pa_threaded_mainloop_wait(mainLoop);
  }
  pa_operation_unref(operation);
  return true;
}

struct Lookup {
  pa_threaded_mainloop* mainLoop;
  std::optional<std::string> defaultSourceName;
  std::optional<PulseSource> source;
};

void serverInfo(pa_context*, const pa_server_info* info, void* data) {
  auto& lookup = *static_cast<Lookup*>(data);
  if (info && info->default_source_name) lookup.defaultSourceName = info->default_source_name;
  pa_threaded_mainloop_signal(lookup.mainLoop, 0);
}

void sourceInfo(pa_context*, const pa_source_info* info, int last, void* data) {
  auto& lookup = *static_cast<Lookup*>(data);
  if (!last && info) {
    lookup.source = PulseSource{info->name, info->sample_spec, info->channel_map};
  }
  pa_threaded_mainloop_signal(lookup.mainLoop, 0);
}

}  // namespace

PulseLock::PulseLock(pa_threaded_mainloop* mainLoop) : mainLoop_(mainLoop) {
  pa_threaded_mainloop_lock(mainLoop_);
}

PulseLock::~PulseLock() { pa_threaded_mainloop_unlock(mainLoop_); }

const PulseOutcome& PulseConnection::connect() {
  std::call_once(once_, [this] { establish(); });
  return outcome_;
}

void PulseConnection::establish() {
  mainLoop_ = pa_threaded_mainloop_new();
  if (!mainLoop_) {
    outcome_.error = PA_ERR_INTERNAL;
    return;
  }
  pa_threaded_mainloop_set_name(mainLoop_, "audio");
  context_ = pa_context_new(pa_threaded_mainloop_get_api(mainLoop_), "Dictation");
  if (!context_ || pa_threaded_mainloop_start(mainLoop_) < 0) {
    outcome_.error = PA_ERR_INTERNAL;
    return;
  }
  PulseLock lock(mainLoop_);
  pa_context_set_state_callback(context_, signalState, mainLoop_);
  // The helper never starts a sound server of its own.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    outcome_.error = pa_context_errno(context_);
    return;
  }
  for (;;) {
    auto state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(state)) {
      outcome_.error = pa_context_errno(context_);
      return;
    }
    pa_threaded_mainloop_wait(mainLoop_);
  }
  Lookup lookup{mainLoop_, {}, {}};
  if (!await(mainLoop_, pa_context_get_server_info(context_, serverInfo, &lookup)) ||
      !lookup.defaultSourceName) {
    outcome_.error = pa_context_errno(context_);
    return;
  }
  if (!await(mainLoop_, pa_context_get_source_info_by_name(
                            context_, lookup.defaultSourceName->c_str(), sourceInfo, &lookup))) {
    outcome_.error = pa_context_errno(context_);
    return;
  }
  outcome_.defaultSource = std::move(lookup.source);
}

PulseConnection::~PulseConnection() {
  if (!mainLoop_) return;
  if (context_) {
    {
      PulseLock lock(mainLoop_);
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
    }
    // Stopped (without the lock) before the context goes, so no callback sees it freed.
    pa_threaded_mainloop_stop(mainLoop_);
    pa_context_unref(context_);
  }
  pa_threaded_mainloop_free(mainLoop_);
}

}  // namespace helper::platform::freedesktop
