// velk_bench: loads the plug-in as the engine does, makes its context on an
// offscreen window, runs every workload through the plug-in, as raw OpenGL
// calls and (per-call workloads) through the floor, then prints the table of
// medians with the ratios plug-in/raw and plug-in/floor.
//
// Own options (the rest go to Google Benchmark):
//   --velk_growth_data=FILE   also write the growth medians for gnuplot
//   --velk_output_dir=DIR     where the captures write (default: a temp dir)
//   --velk_plugin=PATH        another build of libVelkOpenGL
//   --velk_real_time          count wall-clock time for every workload
//   --velk_iterations=N       a fixed iteration count per run (for profiling
//                             under callgrind: counts per call become exact)
#include "RawOps.h"
#include "Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

using namespace velk_bench;

namespace velk_bench {
// The realistic frame (BenchFrame.cpp).
void RegisterFrameBenchmarks();
} // namespace velk_bench

namespace {

struct Median {
    double ns = 0.0;
    bool present = false;
    std::string error;
};

// Prints as the console reporter does and keeps each run's median real time
// (or its one measurement when there are no repetitions).
class TableReporter : public benchmark::ConsoleReporter {
public:
    explicit TableReporter(bool colour) : ConsoleReporter(colour ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports) {
            const std::string name = run.run_name.function_name;
            const std::string key = run.run_name.args.empty() ? name : name + "/" + run.run_name.args;
            if (std::find(m_order.begin(), m_order.end(), key) == m_order.end())
                m_order.push_back(key);
            Median& m = m_medians[key];
            if (run.error_occurred) {
                m.error = run.error_message;
                continue;
            }
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (median || single) {
                // The time the workload counts (see Timed): wall-clock, or
                // CPU time of the process or of the calling thread.
                const bool real = run.run_name.time_type.find("real_time") != std::string::npos;
                const double t = real ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
                m.ns = t * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
                m.present = true;
            }
        }
    }

    const std::vector<std::string>& Order() const { return m_order; }
    const Median* Find(const std::string& key) const
    {
        auto it = m_medians.find(key);
        return it == m_medians.end() ? nullptr : &it->second;
    }

private:
    std::vector<std::string> m_order;
    std::map<std::string, Median> m_medians;
};

std::string FormatTime(double ns)
{
    char text[32];
    if (ns < 1e4)
        std::snprintf(text, sizeof text, "%.1f ns", ns);
    else if (ns < 1e7)
        std::snprintf(text, sizeof text, "%.1f us", ns / 1e3);
    else
        std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
    return text;
}

std::string FormatRatio(double ratio)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.3f", ratio);
    return text;
}

// "workload/way" or "workload/way/size" into its parts.
struct Key {
    std::string workload, way, size;
};
Key Split(const std::string& key)
{
    Key k;
    const auto first = key.find('/');
    k.workload = key.substr(0, first);
    const auto second = key.find('/', first + 1);
    k.way = key.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    if (second != std::string::npos)
        k.size = key.substr(second + 1);
    return k;
}

// The growth points measured one way, by curve (registration order) then size.
std::vector<Key> GrowthKeys(const TableReporter& reporter, const std::string& way)
{
    std::vector<Key> keys;
    for (const std::string& key : reporter.Order()) {
        const Key k = Split(key);
        if (!k.size.empty() && k.way == way)
            keys.push_back(k);
    }
    const std::vector<std::string>& order = WorkloadOrder();
    auto rank = [&](const Key& k) {
        return std::make_pair(std::find(order.begin(), order.end(), k.workload) - order.begin(),
                              std::atof(k.size.c_str()));
    };
    std::sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return rank(a) < rank(b); });
    return keys;
}

std::string Cell(const Median* m)
{
    if (m == nullptr)
        return "-";
    if (!m->error.empty())
        return "skipped";
    return m->present ? FormatTime(m->ns) : "-";
}

bool Has(const Median* m)
{
    return m != nullptr && m->present && m->error.empty();
}

// Elements of a growth point: vertices, texels or pixels (a "_side" curve's
// size is the side of a square).
double Elements(const Key& k)
{
    const double size = std::atof(k.size.c_str());
    return k.workload.find("_side") != std::string::npos ? size * size : size;
}

struct Fit {
    double fixedNs = 0.0;       // t = fixed + perElement * n over every point
    double perElementNs = 0.0;
    double slope = 0.0;         // of log t on log n over the three largest sizes
    std::size_t points = 0;
};

// Least squares of y = intercept + slope * x, each point weighted by w.
void FitLine(const std::vector<std::pair<double, double>>& points, const std::vector<double>& weights,
             double& intercept, double& slope)
{
    double sw = 0, mx = 0, my = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        sw += weights[i];
        mx += weights[i] * points[i].first;
        my += weights[i] * points[i].second;
    }
    mx /= sw;
    my /= sw;
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double dx = points[i].first - mx;
        sxy += weights[i] * dx * (points[i].second - my);
        sxx += weights[i] * dx * dx;
    }
    slope = sxx > 0 ? sxy / sxx : 0.0;
    intercept = my - slope * mx;
}

// The sizes span decades, so the straight line is fitted in relative error
// (each point weighted by 1 / t^2): the small sizes fix the fixed cost, the
// large ones the cost an element.
Fit FitCurve(const std::vector<std::pair<double, double>>& points)
{
    Fit fit;
    fit.points = points.size();
    if (points.size() < 2)
        return fit;
    std::vector<double> weights;
    for (const auto& point : points)
        weights.push_back(1.0 / (point.second * point.second));
    FitLine(points, weights, fit.fixedNs, fit.perElementNs);
    const std::size_t first = points.size() - std::min<std::size_t>(3, points.size());
    std::vector<std::pair<double, double>> top;
    for (std::size_t i = first; i < points.size(); ++i)
        top.emplace_back(std::log(points[i].first), std::log(points[i].second));
    double ignored = 0;
    FitLine(top, std::vector<double>(top.size(), 1.0), ignored, fit.slope);
    return fit;
}

// Each growth curve fitted, each way: the cost of one more element, the fixed
// cost of a call, and the slope on the log-log plot past the fixed cost (1:
// linear in the size).
void PrintGrowthFits(const TableReporter& reporter)
{
    std::vector<std::string> curves;
    for (const Key& k : GrowthKeys(reporter, "plugin"))
        if (std::find(curves.begin(), curves.end(), k.workload) == curves.end())
            curves.push_back(k.workload);
    if (curves.empty())
        return;
    std::printf("\nGrowth fits: t = fixed + per element x n (least squares in relative error, every size);\n"
                "slope of log t on log n over the three largest sizes (1: linear)\n\n");
    std::printf("| %-22s | %-7s | %12s | %14s | %7s |\n", "curve", "way", "fixed", "per element", "slope");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(9, '-').c_str(),
                std::string(14, '-').c_str(), std::string(16, '-').c_str(), std::string(9, '-').c_str());
    for (const std::string& curve : curves) {
        for (const char* way : {"plugin", "raw"}) {
            std::vector<std::pair<double, double>> points;
            for (const Key& k : GrowthKeys(reporter, way)) {
                const Median* m = reporter.Find(k.workload + "/" + way + "/" + k.size);
                if (k.workload == curve && Has(m))
                    points.emplace_back(Elements(k), m->ns);
            }
            const Fit fit = FitCurve(points);
            if (fit.points < 2)
                continue;
            char perElement[32], slope[16];
            std::snprintf(perElement, sizeof perElement, "%.3f ns", fit.perElementNs);
            std::snprintf(slope, sizeof slope, "%.3f", fit.slope);
            std::printf("| %-22s | %-7s | %12s | %14s | %7s |\n", curve.c_str(), way == std::string("plugin") ? "plug-in" : "raw",
                        FormatTime(fit.fixedNs).c_str(), perElement, slope);
        }
    }
}

void PrintTable(const TableReporter& reporter)
{
    // Registration order; growth curves (with a size) are tabled apart.
    std::vector<std::string> workloads;
    for (const std::string& w : WorkloadOrder())
        if (reporter.Find(w + "/plugin") != nullptr || reporter.Find(w + "/raw") != nullptr)
            workloads.push_back(w);
    if (!workloads.empty()) {
        if (GetSession().realTime)
            std::printf("\nMedians of wall-clock time per iteration (LP_NUM_THREADS=%s)\n\n",
                        std::getenv("LP_NUM_THREADS"));
        else
            std::printf("\nMedians of CPU time per iteration (LP_NUM_THREADS=%s): the whole process's (llvmpipe's\n"
                        "threads and the kernel included); the calling thread's for state_churn and setcolor,\n"
                        "which draw nothing. --velk_real_time counts wall-clock time instead.\n\n",
                        std::getenv("LP_NUM_THREADS"));
        std::printf("| %-28s | %10s | %10s | %10s | %11s | %13s | %-29s |\n", "workload", "plug-in", "raw", "floor",
                    "plug-in/raw", "plug-in/floor", "target");
        std::printf("|%s|%s|%s|%s|%s|%s|%s|\n", std::string(30, '-').c_str(), std::string(12, '-').c_str(),
                    std::string(12, '-').c_str(), std::string(12, '-').c_str(), std::string(13, '-').c_str(),
                    std::string(15, '-').c_str(), std::string(31, '-').c_str());
    }
    for (const std::string& w : workloads) {
        const Median* plugin = reporter.Find(w + "/plugin");
        const Median* raw = reporter.Find(w + "/raw");
        const Median* floor = reporter.Find(w + "/floor");
        std::string toRaw = "-", toFloor = "-", target;
        if (Has(plugin) && Has(raw))
            toRaw = FormatRatio(plugin->ns / raw->ns);
        if (Has(plugin) && Has(floor))
            toFloor = FormatRatio(plugin->ns / floor->ns);
        // The cached SetColor must beat one raw glColor4f a call; the other
        // per-call workloads are held to the floor, the bulk ones to raw.
        if (w.rfind("setcolor_same", 0) == 0) {
            target = "plug-in < raw";
            if (Has(plugin) && Has(raw))
                target += plugin->ns < raw->ns ? ": met" : ": MISSED";
        } else if (floor != nullptr) {
            target = "plug-in/floor <= 1.05";
            if (Has(plugin) && Has(floor))
                target += plugin->ns / floor->ns <= 1.05 ? ": met" : ": MISSED";
        } else {
            target = "plug-in/raw <= 1.05";
            if (Has(plugin) && Has(raw))
                target += plugin->ns / raw->ns <= 1.05 ? ": met" : ": MISSED";
        }
        std::printf("| %-28s | %10s | %10s | %10s | %11s | %13s | %-29s |\n", w.c_str(), Cell(plugin).c_str(),
                    Cell(raw).c_str(), Cell(floor).c_str(), toRaw.c_str(), toFloor.c_str(), target.c_str());
    }

    // The growth curves: one row per size.
    bool header = false;
    for (const Key& k : GrowthKeys(reporter, "plugin")) {
        if (!header) {
            std::printf("\nGrowth (median time per call, counted as above)\n\n");
            std::printf("| %-22s | %8s | %10s | %10s | %12s |\n", "curve", "size", "plug-in", "raw", "plug-in/raw");
            std::printf("|%s|%s|%s|%s|%s|\n", std::string(24, '-').c_str(), std::string(10, '-').c_str(),
                        std::string(12, '-').c_str(), std::string(12, '-').c_str(), std::string(14, '-').c_str());
            header = true;
        }
        const Median* plugin = reporter.Find(k.workload + "/plugin/" + k.size);
        const Median* raw = reporter.Find(k.workload + "/raw/" + k.size);
        std::string ratio = "-";
        if (Has(plugin) && Has(raw))
            ratio = FormatRatio(plugin->ns / raw->ns);
        std::printf("| %-22s | %8s | %10s | %10s | %12s |\n", k.workload.c_str(), k.size.c_str(), Cell(plugin).c_str(),
                    Cell(raw).c_str(), ratio.c_str());
    }
    PrintGrowthFits(reporter);
    std::fflush(stdout);
}

// One line per point: curve, way, elements (vertices, pixels or texels),
// microseconds. Points of one series are contiguous.
void WriteGrowthData(const TableReporter& reporter, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        std::fprintf(stderr, "velk_bench: cannot write %s\n", path.c_str());
        return;
    }
    std::fprintf(file, "# curve way elements microseconds\n");
    for (const char* way : {"plugin", "raw"}) {
        for (const Key& k : GrowthKeys(reporter, way)) {
            const Median* m = reporter.Find(k.workload + "/" + way + "/" + k.size);
            if (!Has(m))
                continue;
            std::fprintf(file, "%s %s %.0f %.6g\n", k.workload.c_str(), way, Elements(k), m->ns / 1e3);
        }
    }
    std::fclose(file);
}

bool TakeOption(std::vector<char*>& args, const char* prefix, std::string& value)
{
    const std::size_t n = std::strlen(prefix);
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (std::strncmp(*it, prefix, n) == 0) {
            value = *it + n;
            args.erase(it);
            return true;
        }
    }
    return false;
}

bool HasOption(const std::vector<char*>& args, const char* prefix)
{
    return std::any_of(args.begin(), args.end(),
                       [&](const char* a) { return std::strncmp(a, prefix, std::strlen(prefix)) == 0; });
}

} // namespace

int main(int argc, char** argv)
{
    // The driver's thread count is pinned before any context exists.
    setenv("LP_NUM_THREADS", "2", 1);

    std::vector<char*> args(argv, argv + argc);
    std::string growthData, outputDir, pluginPath = VELK_PLUGIN_PATH;
    TakeOption(args, "--velk_growth_data=", growthData);
    TakeOption(args, "--velk_plugin=", pluginPath);
    std::string realTime;
    if (TakeOption(args, "--velk_real_time", realTime))
        GetSession().realTime = true;
    std::string iterations;
    if (TakeOption(args, "--velk_iterations=", iterations))
        GetSession().iterations = std::atoi(iterations.c_str());
    if (!TakeOption(args, "--velk_output_dir=", outputDir))
        outputDir = (std::filesystem::temp_directory_path() / "velk_bench").string();
    std::filesystem::create_directories(outputDir);

    // Medians of repeated runs unless asked otherwise; repetitions of
    // different workloads interleaved, so that a slow moment of the machine
    // does not fall on one side of a comparison only.
    static char repetitions[] = "--benchmark_repetitions=9";
    static char minTime[] = "--benchmark_min_time=0.25";
    static char aggregates[] = "--benchmark_report_aggregates_only=true";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (!HasOption(args, "--benchmark_repetitions"))
        args.push_back(repetitions);
    if (!HasOption(args, "--benchmark_min_time"))
        args.push_back(minTime);
    if (!HasOption(args, "--benchmark_report_aggregates_only") && !HasOption(args, "--benchmark_display_aggregates_only"))
        args.push_back(aggregates);
    if (!HasOption(args, "--benchmark_enable_random_interleaving"))
        args.push_back(interleave);
    // The report is coloured on a terminal only (a file or a pipe gets no
    // escape sequences), unless --benchmark_color says otherwise. Google
    // Benchmark applies that flag to its own reporters, not to this one.
    bool colour = isatty(fileno(stdout)) != 0;
    std::string colourFlag;
    for (const char* a : args)
        if (std::strncmp(a, "--benchmark_color=", 18) == 0)
            colourFlag = a + 18;
    if (colourFlag == "true" || colourFlag == "yes" || colourFlag == "1")
        colour = true;
    else if (colourFlag == "false" || colourFlag == "no" || colourFlag == "0")
        colour = false;
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;

    try {
        CorvaleNS::CPlugin plugin(pluginPath);
        Session& session = GetSession();
        session.outputDir = outputDir;
        session.renderer = CorvaleNS::IRenderer::Get();
        session.window = CreateOffscreenWindow(kWindowWidth, kWindowHeight);
        session.dc = GetDC(session.window);
        if (session.renderer == nullptr || session.window == nullptr) {
            std::fprintf(stderr, "velk_bench: no renderer or no window\n");
            return 1;
        }
        session.renderer->CreateContext(session.dc, 1);
        session.renderer->DetectCapabilities();
        const GLubyte* renderer = glGetString(GL_RENDERER);
        const GLubyte* version = glGetString(GL_VERSION);
        if (renderer == nullptr || !gl.Load()) {
            std::fprintf(stderr, "velk_bench: no OpenGL context or missing entry points\n");
            return 1;
        }
        std::printf("velk_bench: %s, OpenGL %s, LP_NUM_THREADS=%s, plug-in %s\n",
                    reinterpret_cast<const char*>(renderer), reinterpret_cast<const char*>(version),
                    std::getenv("LP_NUM_THREADS"), pluginPath.c_str());
        std::fflush(stdout);

        RegisterStateBenchmarks();
        RegisterBufferedBenchmarks();
        RegisterFrameBenchmarks();
        RegisterImmediateBenchmarks();
        RegisterTextureBenchmarks();
        RegisterCaptureBenchmarks();
        RegisterGrowthBenchmarks();

        TableReporter reporter(colour);
        benchmark::RunSpecifiedBenchmarks(&reporter);
        benchmark::Shutdown();
        PrintTable(reporter);
        if (!growthData.empty())
            WriteGrowthData(reporter, growthData);
        session.renderer = nullptr;
        // The plug-in unloads here and gives its context back before the
        // window goes.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velk_bench: %s\n", e.what());
        return 1;
    }
    DestroyWindow(GetSession().window);
    return 0;
}
