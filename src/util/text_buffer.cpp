// A text built piece by piece into a fixed buffer.
#include "util/text_buffer.h"

#include <cstdarg>
#include <cstdio>

TextBuffer text_buffer(char* text, size_t size) {
    text[0] = '\0';
    return TextBuffer{text, size, 0};
}

void text_append(TextBuffer* buf, const char* format, ...) {
    // A full buffer returns early, since nothing more could be stored.
    if (buf->used >= buf->size - 1) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf->text + buf->used, buf->size - buf->used, format, args);
    va_end(args);
    if (n > 0) buf->used += size_t(n);
    // vsnprintf returns the untruncated length: with size 8 and used 5, a 6-character piece gives
    // 11, brought back to 7.
    if (buf->used > buf->size - 1) buf->used = buf->size - 1;
}
