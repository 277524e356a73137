#pragma once

// Symbols of the Corvale host library.
#if defined(_WIN32)
#  if defined(CORVALE_BUILD)
#    define CORVALE_API __declspec(dllexport)
#  else
#    define CORVALE_API __declspec(dllimport)
#  endif
#else
#  define CORVALE_API __attribute__((visibility("default")))
#endif
