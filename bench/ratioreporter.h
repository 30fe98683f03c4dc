// Console reporter that keeps the real time per iteration of every run by
// benchmark name, so a program can print its figures as ratios against an
// anchor measured in the same run (absolute times differ from machine to machine).
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0)
                continue;
            // With --benchmark_repetitions the fastest repetition counts: on a
            // loaded machine the others time the neighbours as well.
            const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
            const auto it = m_seconds.find(run.benchmark_name());
            if (it == m_seconds.end() || seconds < it->second)
                m_seconds[run.benchmark_name()] = seconds;
        }
    }

    // 0 for a benchmark that did not run.
    double Seconds(const std::string& name) const
    {
        const auto it = m_seconds.find(name);
        return it == m_seconds.end() ? 0.0 : it->second;
    }

    void PrintRatio(const std::string& what, const std::string& ours, const std::string& anchor) const
    {
        if (Seconds(ours) > 0 && Seconds(anchor) > 0)
            std::printf("%-44s %7.2fx  (%s / %s)\n", what.c_str(), Seconds(ours) / Seconds(anchor), ours.c_str(),
                        anchor.c_str());
    }

private:
    std::map<std::string, double> m_seconds;
};

// A block above glibc's mmap threshold (at most 32 MB) is mapped fresh for each
// allocation and returned on free, so every run of a large write paid the
// kernel's zeroing of new pages again; on a virtual machine that cost grows
// faster than the work and hid the code's own time (a 10x write took 110-150x,
// for pugixml as for us). Keeping freed memory in the process times the code.
inline void KeepFreedMemoryInProcess()
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Runs the work once untimed, then times it: the first run of a large input would
// otherwise time the growth of the process's heap, not the code.
template <class Work>
void TimedAfterWarmUp(benchmark::State& state, Work work)
{
    work();
    for (auto _ : state)
        work();
}

// The main of a benchmark program: runs the benchmarks the command line
// selects with wxWidgets initialised, then printRatios(reporter) prints the
// program's figures.
template <class PrintRatios>
int RunBenchmarks(int argc, char** argv, PrintRatios printRatios)
{
    KeepFreedMemoryInProcess();
    wxInitializer wx;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(static_cast<const RatioReporter&>(reporter));
    benchmark::Shutdown();
    return 0;
}

// The same for benchmarks of windows: the GUI application is started first
// (run under an X server); 2 when it cannot start.
template <class PrintRatios>
int RunWindowBenchmarks(int argc, char** argv, PrintRatios printRatios)
{
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv) || !wxTheApp->CallOnInit()) {
        std::fprintf(stderr, "cannot start the wx application (is DISPLAY set?)\n");
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(static_cast<const RatioReporter&>(reporter));
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
