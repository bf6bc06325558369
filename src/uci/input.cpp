// Command lines from standard input through the engine's own buffer, or from a given stream.
#include "uci/input.h"

#include <cstring>

#include "util/platform.h"

FILE* command_input = stdin;

namespace {

constexpr int WAIT_FOREVER = PLATFORM_WAIT_FOREVER;
constexpr int NO_WAIT = 0;

// Bytes read from standard input and not yet taken are data[start, end).
struct InputBuffer {
    char data[INPUT_BUFFER_SIZE];
    int start;
    int end;
    int ended;     // the read met the end of input or an error: nothing more will come
    int dropping;  // the rest of a line taken by its start is being dropped
};

InputBuffer input;

// Waits up to timeout_ms (WAIT_FOREVER, NO_WAIT) for standard input and reads once what is
// there into the free space. Nothing happens when the buffer is full or the input has ended.
void fill(int timeout_ms) {
    if (input.ended) return;
    if (input.start == input.end) {
        input.start = input.end = 0;
    } else if (input.end == INPUT_BUFFER_SIZE && input.start > 0) {
        std::memmove(input.data, input.data + input.start, size_t(input.end - input.start));
        input.end -= input.start;
        input.start = 0;
    }
    if (input.end == INPUT_BUFFER_SIZE) return;
    const int n = platform_read_input(input.data + input.end, INPUT_BUFFER_SIZE - input.end, timeout_ms);
    if (n > 0)
        input.end += n;
    else if (n == PLATFORM_INPUT_ENDED)
        input.ended = 1;
}

// The next byte of the buffer, waiting for one when wait is set; EOF at the end of input, and
// without waiting also when nothing is there.
int next_byte(int wait) {
    while (input.start == input.end) {
        if (input.ended) return EOF;
        fill(wait ? WAIT_FOREVER : NO_WAIT);
        if (!wait && input.start == input.end) return EOF;
    }
    return (unsigned char)input.data[input.start++];
}

// Drops the buffered bytes of a line that was taken by its start, up to its line end.
void drop_rest_of_line() {
    while (input.dropping && input.start < input.end)
        if (input.data[input.start++] == '\n') input.dropping = 0;
    if (input.ended && input.start == input.end) input.dropping = 0;
}

int line_end_buffered() {
    return std::memchr(input.data + input.start, '\n', size_t(input.end - input.start)) != nullptr;
}

// Collects one line from next() (a byte, or EOF) into buf under the rules of read_input_line;
// *line_ended tells whether a line end (not EOF) closed it.
template <typename NextByte>
int assemble_line(NextByte next, char* buf, int size, int* line_ended) {
    int length = 0;
    int dropped = 0;
    int pending_cr = 0;  // a carriage return is kept only when the line goes on after it
    int any = 0;
    int c;
    auto store = [&](int ch) {
        if (length < size - 1)
            buf[length++] = char(ch);
        else
            dropped = 1;
    };
    while ((c = next()) != EOF && c != '\n') {
        any = 1;
        if (pending_cr) {
            store('\r');
            pending_cr = 0;
        }
        if (c == '\r')
            pending_cr = 1;
        else
            store(c);
    }
    buf[length] = '\0';
    *line_ended = c == '\n';
    if (c == EOF && !any) return LINE_END_OF_INPUT;
    return dropped ? LINE_TRUNCATED : LINE_READ;
}

int standard_input_is_read() { return command_input == stdin; }

}  // namespace

int read_input_line(FILE* in, char* buf, int size) {
    int line_ended;
    return assemble_line([in] { return std::getc(in); }, buf, size, &line_ended);
}

int read_command_line(char* buf, int size) {
    if (!command_input) return LINE_END_OF_INPUT;
    if (!standard_input_is_read()) return read_input_line(command_input, buf, size);
    for (;;) {
        drop_rest_of_line();
        if (!input.dropping) break;
        fill(WAIT_FOREVER);
    }
    int line_ended;
    return assemble_line([] { return next_byte(1); }, buf, size, &line_ended);
}

int take_waiting_line(char* buf, int size) {
    if (!command_input) return LINE_NOT_READY;
    if (!standard_input_is_read()) return read_input_line(command_input, buf, size);
    drop_rest_of_line();
    fill(NO_WAIT);
    drop_rest_of_line();
    if (input.dropping) return LINE_NOT_READY;
    int full = input.start == 0 && input.end == INPUT_BUFFER_SIZE;
    if (!input.ended && !full && !line_end_buffered()) return LINE_NOT_READY;
    int line_ended;
    int status = assemble_line([] { return next_byte(0); }, buf, size, &line_ended);
    if (status != LINE_END_OF_INPUT && !line_ended && !input.ended) {
        // Taken by its start: what follows up to the line end belongs to the same line.
        input.dropping = 1;
        return LINE_TRUNCATED;
    }
    return status;
}

int input_available() {
    if (!command_input) return 0;
    if (!standard_input_is_read()) return 1;  // a stream of text: a line or its end is always there
    int buffered = input.end - input.start;
    if (input.ended) return buffered > 0 ? buffered : 1;
    return buffered + platform_input_waiting();
}

void input_reset() {
    platform_input_reset();
    input.start = input.end = 0;
    input.ended = 0;
    input.dropping = 0;
}
