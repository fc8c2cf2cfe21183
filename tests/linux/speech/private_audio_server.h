// A private PulseAudio for one test program (scripts/desktop/audio.sh): started before the
// first test, its address set in PULSE_SERVER so that the helper and the in-process engine
// find it the usual way, stopped after the last test.
#pragma once

#include "harness/program_run.h"
#include "harness/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace helper::testing::audio {

// The address of the running private server ("unix:<socket>").
inline std::string& serverAddress() {
  static std::string address;
  return address;
}

class PrivateAudioServer final : public ::testing::Environment {
 public:
  // script: scripts/desktop/audio.sh of the source tree.
  explicit PrivateAudioServer(std::string script) : script_(std::move(script)) {}

  void SetUp() override {
    state_ = std::make_unique<TempDir>();
    ASSERT_EQ(runProgram({"bash", script_, "start", state_->path().string()}), 0)
        << "the private PulseAudio did not start";
    std::ifstream env(state_->file("audio.env"));
    std::string line;
    std::getline(env, line);
    const std::string prefix = "export PULSE_SERVER=";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << line;
    serverAddress() = line.substr(prefix.size());
    ::setenv("PULSE_SERVER", serverAddress().c_str(), 1);
  }

  void TearDown() override {
    if (!state_) return;
    runProgram({"bash", script_, "stop", state_->path().string()});
    state_.reset();
  }

 private:
  std::string script_;
  std::unique_ptr<TempDir> state_;
};

// Plays a 16 kHz mono 16-bit recording into the private server's default sink, which its
// default source hears; the exit status of paplay.
inline int playRecording(const std::string& path) {
  return runProgram({"paplay", "--raw", "--format=s16le", "--rate=16000", "--channels=1", path});
}

// The recording that recognises as "go forward ten meters".
inline const std::string kGoForward = "/usr/share/pocketsphinx/test/data/goforward.raw";

}  // namespace helper::testing::audio
