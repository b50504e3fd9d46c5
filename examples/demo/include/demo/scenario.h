// The scripted session (mode 1): presses every button type, drags the group,
// measures a path and picks windows with every right-click mode, printing a
// transcript of what the host received and writing screenshots named by step.
#pragma once

#include <winsys/types.h>

#include <cstdio>
#include <vector>

namespace demo {

struct ScenarioOptions {
    const char* out_dir = "out";
    FILE* transcript = stdout;
    double dpi = 96; // the odometer's pixels an inch
};

// 0 when the whole scenario ran and every screenshot was written.
int run_scenario(const ScenarioOptions& options);

// The screen points the measuring step moves through, in order.
std::vector<POINT> scenario_measure_path();

} // namespace demo
