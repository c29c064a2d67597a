#pragma once

#include <optional>
#include <string>
#include <string_view>

// How the console reads the tools' output: lines as a terminal shows them,
// their kind, and the progress they print.
namespace vesk::console {

enum class LineKind { Plain, Warning, Error };

// "Warning: ..." and "Error: ..." (any case, after leading blanks or
// asterisks, or after a progress counter that the tools print on the same
// line: "1234 / 1742Warning: ...") are warnings and errors.
LineKind lineKind(std::string_view line);

// The progress a line shows, 0 to 100: the last percentage ("40%"), or the
// dotted count from 0 to 10 some tools print ("0...1...2...3" is 30).
// nullopt when the line shows none.
std::optional<int> progressOf(std::string_view line);

// Turns output into the lines a terminal would show. A carriage return
// sends the cursor back to the start of the line, so what follows
// overwrites it (a progress line redraws itself); a backspace moves it back
// one place; a line feed ends the line, also inside an escape sequence that
// was never ended. Escape sequences (colours, cursor moves) are dropped. A
// line keeps its first kMaxLineBytes; a longer one ends in "… (N bytes)",
// so that one endless line costs no more than a long one.
class LineAssembler {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        // A line has ended; the next one starts empty.
        virtual void lineEnded(std::string_view line) = 0;
    };

    static constexpr size_t kMaxLineBytes = 64 * 1024;

    explicit LineAssembler(Sink& sink) : sink_(sink) {}

    void feed(std::string_view bytes);

    // The line being written, as it shows now (its first kMaxLineBytes).
    const std::string& current() const { return line_; }

    // Ends the line being written, if it holds anything (at the end of a run).
    void flush();

private:
    enum class Escape { None, Start, Sequence, String };

    void put(char c);
    void endLine();

    Sink& sink_;
    std::string line_;   // what is kept of the line
    size_t column_ = 0;  // where the next byte goes
    size_t length_ = 0;  // the whole line's length
    Escape escape_ = Escape::None;
};

}  // namespace vesk::console
