// printf-style formatting into a std::string as long as the output needs, so no caller sizes a buffer.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__GNUC__)
#define NOLT_PRINTF(formatIndex, firstArg) __attribute__((format(printf, formatIndex, firstArg)))
#else
#define NOLT_PRINTF(formatIndex, firstArg)
#endif

// The formatted text; a null format gives the empty text.
std::string FormatString(const char* format, ...) NOLT_PRINTF(1, 2);
std::string FormatStringV(const char* format, va_list args);
