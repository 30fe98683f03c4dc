// Console reporter that keeps the time per iteration of every run by
// benchmark name, so a program can print its figures as ratios against an
// anchor measured in the same run (absolute times differ from machine to machine).
// The time is the processor time of the benchmark's thread: on a machine that
// other programs keep busy, the wall-clock time of a run also counts the
// time the thread waited for a processor, which neither side of a ratio did.
// A benchmark whose work runs on more than one thread asks for real time
// (UseRealTime) and is timed by the clock: what a user waits for is the
// elapsed time, and the processor time of one thread would leave work out.
//
// Every figure is printed beside its goal and judged against it: "met" or
// "MISSED". A benchmark tells how much work it measured through SetWork; a
// figure over a run that measured none says so plainly instead of a ratio.
// The program's exit code says both (ExitCode): 1 a figure is missing, 4 a
// goal was missed, 5 both; 2 is left for a program that could not start.
#pragma once

#include <wx/app.h>
#include <wx/init.h>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

// The amount of work one iteration of the run measured (points drawn, bytes
// written, rows exported, ...); 0 marks a run whose work was empty.
inline void SetWork(benchmark::State& state, double amount)
{
    state.counters["work"] = amount;
}

// The processor time of this thread, as the reporter times runs: for the
// benchmarks that time pieces of an iteration themselves.
inline double ThreadSeconds()
{
    timespec spec{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
    return static_cast<double>(spec.tv_sec) + static_cast<double>(spec.tv_nsec) * 1e-9;
}

// The middle of the values (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// A goal as the rows write it: "<= 1.3", "< 1.5", ">= 0.9", "> 1" or "~4",
// each followed by any note. "~x" holds within a factor of 1.5 either way,
// the bound the linear goals use. Any other text ("none (reference)",
// "alike") sets no goal.
class Goal {
public:
    explicit Goal(const std::string& text)
    {
        static const char* const kSigns[] = {"<=", ">=", "<", ">", "~"};
        for (const char* sign : kSigns) {
            const size_t length = std::strlen(sign);
            if (text.compare(0, length, sign) != 0)
                continue;
            char* end = nullptr;
            const char* number = text.c_str() + length;
            m_bound = std::strtod(number, &end);
            if (end != number)
                m_sign = sign;
            return;
        }
    }

    bool IsSet() const { return !m_sign.empty(); }

    bool IsMet(double figure) const
    {
        if (m_sign == "<=")
            return figure <= m_bound;
        if (m_sign == "<")
            return figure < m_bound;
        if (m_sign == ">=")
            return figure >= m_bound;
        if (m_sign == ">")
            return figure > m_bound;
        return figure >= m_bound / 1.5 && figure <= m_bound * 1.5;
    }

private:
    std::string m_sign;
    double m_bound = 0.0;
};

// The judgement of the figures a program prints; remembers whether any missed its goal.
class GoalJudge {
public:
    // "met", "MISSED", or "" for a row without a goal.
    const char* Verdict(double figure, const std::string& goal) const
    {
        const Goal parsed(goal);
        if (!parsed.IsSet())
            return "";
        if (parsed.IsMet(figure))
            return "met";
        m_missed = true;
        return "MISSED";
    }

    bool Missed() const { return m_missed; }

private:
    mutable bool m_missed = false;
};

// The exit code of a benchmark program: 1 when a figure is missing, 4 when a
// goal was missed, 5 for both, 0 when every figure was given and met its goal.
inline int ExitCode(bool incomplete, bool missed)
{
    return (incomplete ? 1 : 0) | (missed ? 4 : 0);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration)
                continue;
            // Repetitions of one benchmark share its name without "repeats:N".
            benchmark::BenchmarkName name = run.run_name;
            name.repetitions.clear();
            Sample& sample = m_samples[name.str()];
            if (run.error_occurred || run.iterations <= 0) {
                sample.failed = true;
                continue;
            }
            const double iterations = static_cast<double>(run.iterations);
            const bool byClock = run.run_name.time_type.find("real_time") != std::string::npos;
            sample.seconds.push_back((byClock ? run.real_accumulated_time : run.cpu_accumulated_time) / iterations);
            sample.processorSeconds.push_back(run.cpu_accumulated_time / iterations);
            for (const auto& [counter, value] : run.counters)
                sample.counters[counter].push_back(value.value);
            const auto work = run.counters.find("work");
            if (work != run.counters.end() && !(work->second.value > 0))
                sample.empty = true;
        }
    }

    // The median time per iteration over the benchmark's repetitions (with
    // --benchmark_repetitions or Repetitions): on a machine busy with other
    // work single repetitions also time the neighbours, in either direction.
    // 0 for a benchmark that did not run or failed.
    double Seconds(const std::string& name) const
    {
        const auto it = m_samples.find(name);
        if (it == m_samples.end() || it->second.failed)
            return 0.0;
        return Median(it->second.seconds);
    }

    // The median processor time per iteration: the benchmark's thread's, or
    // the whole process's for a benchmark that measures it
    // (MeasureProcessCPUTime); 0 for a benchmark that did not run or failed.
    double ProcessorSeconds(const std::string& name) const
    {
        const auto it = m_samples.find(name);
        if (it == m_samples.end() || it->second.failed)
            return 0.0;
        return Median(it->second.processorSeconds);
    }

    // The median over the repetitions of a counter the benchmark set; 0 when missing.
    double Counter(const std::string& name, const std::string& counter) const
    {
        const auto it = m_samples.find(name);
        if (it == m_samples.end() || it->second.failed)
            return 0.0;
        const auto values = it->second.counters.find(counter);
        return values == it->second.counters.end() ? 0.0 : Median(values->second);
    }

    // True when every named run ran and measured work; otherwise prints why
    // the figure what is missing and marks the program failed.
    bool Measured(const std::string& what, const std::vector<std::string>& names) const
    {
        for (const std::string& name : names) {
            const auto it = m_samples.find(name);
            const char* why = nullptr;
            if (it == m_samples.end())
                why = "did not run";
            else if (it->second.failed)
                why = "failed";
            else if (it->second.empty)
                why = "measured EMPTY work (nothing was done)";
            if (why != nullptr) {
                std::printf("%-52s   NO FIGURE: %s %s\n", what.c_str(), name.c_str(), why);
                m_incomplete = true;
                return false;
            }
        }
        return true;
    }

    // A figure computed by the program, printed beside its goal and judged against it.
    void PrintFigure(const std::string& what, double value, const std::string& goal,
                     const std::vector<std::string>& names) const
    {
        if (Measured(what, names))
            std::printf("%-52s %7.2fx  goal %s  %s\n", what.c_str(), value, goal.c_str(), Verdict(value, goal));
    }

    // ours over anchor, printed beside its goal and judged against it.
    void PrintRatio(const std::string& what, const std::string& ours, const std::string& anchor,
                    const std::string& goal) const
    {
        if (!Measured(what, {ours, anchor}))
            return;
        const double ratio = Seconds(ours) / Seconds(anchor);
        std::printf("%-52s %7.2fx  goal %-14s %-6s (%s / %s)\n", what.c_str(), ratio, goal.c_str(),
                    Verdict(ratio, goal), ours.c_str(), anchor.c_str());
    }

    // "met" or "MISSED" for a figure against its goal, "" for a row without one.
    const char* Verdict(double figure, const std::string& goal) const { return m_judge.Verdict(figure, goal); }

    bool Missed() const { return m_judge.Missed(); }

    // The program's exit code over every run and figure so far.
    int ExitCode() const { return ::ExitCode(Incomplete(), Missed()); }

    // A run failed or measured nothing, or a figure could not be given.
    bool Incomplete() const
    {
        for (const auto& [name, sample] : m_samples) {
            if (sample.failed || sample.empty)
                return true;
        }
        return m_incomplete;
    }

private:
    struct Sample {
        std::vector<double> seconds;
        std::vector<double> processorSeconds;
        std::map<std::string, std::vector<double>> counters;
        bool failed = false;
        bool empty = false;
    };
    std::map<std::string, Sample> m_samples;
    mutable bool m_incomplete = false;
    GoalJudge m_judge;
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
// program's figures. Its exit code is ExitCode's.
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
    return reporter.ExitCode();
}

// The same for benchmarks of windows: the GUI application is started first
// (run under an X server); 2 when it cannot start.
template <class PrintRatios>
int RunWindowBenchmarks(int argc, char** argv, PrintRatios printRatios)
{
    KeepFreedMemoryInProcess();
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
    return reporter.ExitCode();
}
