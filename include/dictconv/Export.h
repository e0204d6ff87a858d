// What the dictconv library exports: DICTCONV_API marks its functions and
// classes. In a shared library they are the symbols it shows (everything
// else is hidden); in a static one (DICTCONV_STATIC) the mark is empty.
#pragma once

#if defined(DICTCONV_STATIC)
#define DICTCONV_API
#elif defined(_WIN32)
#if defined(DICTCONV_BUILDING)
#define DICTCONV_API __declspec(dllexport)
#else
#define DICTCONV_API __declspec(dllimport)
#endif
#else
#define DICTCONV_API __attribute__((visibility("default")))
#endif
