// CapturePpm with arbitrary file names, run inside an empty directory of its
// own. The file written is the name without its last four characters (a name
// of fewer than four stays whole) with "Capture.ppm" appended; a name whose
// directory does not exist writes nothing and leaves no file. Afterwards the
// directory holds exactly the expected file, of the expected size, or nothing.
#include "FuzzSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

using namespace CorvaleNS;
namespace fs = std::filesystem;

namespace {

fs::path g_directory;

// Names are made of an alphabet with separators, dots and spaces; a name that
// could leave the directory (absolute, or with "..") is not tried.
std::string TakeName(const std::uint8_t* data, std::size_t size)
{
    static const char kAlphabet[] = "abcXYZ09_-. /\\~";
    std::string name;
    for (std::size_t i = 0; i < size && name.size() < 48; ++i)
        name += kAlphabet[data[i] % (sizeof(kAlphabet) - 1)];
    return name;
}

std::size_t FilesUnder(const fs::path& directory)
{
    std::size_t n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(directory))
        n += entry.is_regular_file() ? 1 : 0;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velk_fuzz::Renderer();
    char pattern[] = "/tmp/velk-fuzz-capture-XXXXXX";
    if (!mkdtemp(pattern))
        velk_fuzz::Fail("no temporary directory");
    g_directory = pattern;
    fs::current_path(g_directory);
    std::atexit([] {
        std::error_code ignored;
        fs::current_path("/", ignored);
        fs::remove_all(g_directory, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    IRenderer& r = velk_fuzz::Renderer();
    const std::string name = TakeName(data, size);
    if (!name.empty() && (name[0] == '/' || name.find("..") != std::string::npos))
        return 0;

    const std::string derived = (name.size() < 4 ? name : name.substr(0, name.size() - 4)) + "Capture.ppm";
    const fs::path expected = g_directory / derived;
    const bool writable = fs::is_directory(expected.parent_path());

    r.CapturePpm(name.c_str());

    const std::size_t pixels = 64 * 64 * 3;
    const std::size_t header = std::string("P6\n#\n64 64\n255\n").size();
    std::error_code error;
    if (writable) {
        if (!fs::is_regular_file(expected) || fs::file_size(expected, error) != header + pixels)
            velk_fuzz::Fail("the derived file is missing or of the wrong size");
        fs::remove(expected, error);
    }
    if (FilesUnder(g_directory) != 0)
        velk_fuzz::Fail("a capture left a file under another name");
    velk_fuzz::NoGLError();
    return 0;
}
