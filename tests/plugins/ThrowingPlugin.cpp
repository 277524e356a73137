// A renderer library whose LoadPlugin fails with an exception of a type the
// library itself defines (its code and type information go when the library
// is closed).
#include <stdexcept>

#if defined(_WIN32)
#  define VELK_TEST_EXPORT extern "C" __declspec(dllexport)
#else
#  define VELK_TEST_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

struct NoRendererToday : std::runtime_error {
    NoRendererToday() : std::runtime_error("no renderer today") {}
};

} // namespace

VELK_TEST_EXPORT void LoadPlugin()
{
    throw NoRendererToday();
}

VELK_TEST_EXPORT void UnloadPlugin() {}
