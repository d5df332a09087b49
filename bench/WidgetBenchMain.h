#pragma once

// The main of a benchmark whose cases make widgets: drawn off screen unless QT_QPA_PLATFORM asks for a display.

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace Bench {

inline int runWidgetBenchmarks(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
