// A text built piece by piece with printf-style appends into a fixed buffer of the caller's.
#pragma once

#include <cstddef>

struct TextBuffer {
    char* text;   // the caller's buffer, always zero-terminated
    size_t size;  // its size in bytes, the terminating zero included (at least 1)
    size_t used;  // characters written so far, at most size - 1
};

// A buffer over text[0 .. size), emptied.
TextBuffer text_buffer(char* text, size_t size);
// Appends a printf-formatted piece; what does not fit is cut off, never written past the end.
void text_append(TextBuffer* buf, const char* format, ...) __attribute__((format(printf, 2, 3)));
