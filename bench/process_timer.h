// Times whole processes, start to exit, as the host starts the helper: the request on
// standard input from a file, standard output to a file or the null device.
#pragma once

#include <string>
#include <vector>

namespace helper::bench {

struct ProcessTiming {
  double wallSeconds = 0;   // from spawn to the end of waiting
  long peakResidentKb = 0;  // the child's peak resident set, from its resource usage
  int status = -1;
};

// Runs argv once (a program name without a slash is looked up in PATH) with standard input
// from inputPath and standard output to outputPath.
ProcessTiming timeProcess(const std::vector<std::string>& argv, const std::string& inputPath,
                          const std::string& outputPath = "/dev/null");

// The median of the values.
double median(std::vector<double> values);

}  // namespace helper::bench
