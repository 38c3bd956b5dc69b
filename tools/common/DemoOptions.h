#pragma once
// The command line both Lumet demos take: [--exit-after MS] [--x X --y Y]. A header of its own
// so that the demos read their options one way.
#include <cstdlib>
#include <cstring>

namespace lumet_demo {

struct DemoOptions {
  int exitAfter = 0;  // ms; 0: run until closed
  int x = 100;        // window position on the screen
  int y = 100;
};

inline DemoOptions ParseDemoOptions(int argc, char** argv) {
  DemoOptions o;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc) o.exitAfter = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--x") && i + 1 < argc) o.x = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--y") && i + 1 < argc) o.y = std::atoi(argv[++i]);
  }
  return o;
}

}  // namespace lumet_demo
