#pragma once

#include <string>
#include <string_view>

namespace vesk::console {

// The marks the batch runner writes to its output when it reports events,
// so that a reader can put the output and the events in one order. They
// travel two ways, the events on a pipe of their own and the output through
// the terminal, which hands bytes on some time after they were written; the
// marks travel with the output. Each is an operating system command, which a
// terminal ignores.
//   kEventMark  after every event: the output before it came before the event
//   kEndMark    the last bytes of the run: everything the tools wrote is in
inline constexpr std::string_view kEventMark = "\x1b]7700;E\a";
inline constexpr std::string_view kEndMark = "\x1b]7700;Z\a";

enum class RunMark { Event, End };

// Takes the marks out of the output, wherever the chunks split them.
class RunMarkFilter {
public:
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void runOutput(std::string_view bytes) = 0;
        virtual void runMark(RunMark mark) = 0;
    };

    // Hands the bytes of chunk that are output, and each mark, to sink in
    // their order. Bytes that may begin a mark are held back until the next
    // chunk tells.
    void feed(std::string_view chunk, Sink& sink);
    // Hands on the bytes held back: at the end of the output they were
    // output after all.
    void release(Sink& sink);

private:
    std::string held_;
};

}  // namespace vesk::console
