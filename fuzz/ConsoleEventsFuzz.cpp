// Reads any bytes as the batch runner's event stream, and the same bytes as
// the tools' output: no crash; every event a line holds is written back as
// one line that reads back the same; a reader given the bytes in two chunks
// finds the same events; and a run model fed all of it and then stopped has
// no step left running or waiting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/RunEvents.h"
#include "console/RunModel.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

struct NoOutput : vesk::console::OutputSink {
    void lineEnded(std::string_view, vesk::console::LineKind) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::console;
    const std::string_view text{reinterpret_cast<const char*>(data), size};

    std::vector<std::string> byLine;
    for (size_t start = 0, end = text.find('\n'); end != std::string_view::npos;
         start = end + 1, end = text.find('\n', start)) {
        const auto event = parseEvent(text.substr(start, end - start));
        if (!event)
            continue;
        const std::string written = formatEvent(*event);
        check(!written.empty() && written.find('\n') == written.size() - 1);
        const auto again = parseEvent(std::string_view{written}.substr(0, written.size() - 1));
        check(again.has_value());
        check(formatEvent(*again) == written);
        byLine.push_back(written);
    }

    NoOutput sink;
    RunModel model(sink);
    EventReader reader;
    std::vector<std::string> read;
    std::int64_t now = 0;
    const size_t cut = size == 0 ? 0 : data[0] % size;
    for (const std::string_view chunk : {text.substr(0, cut), text.substr(cut)}) {
        reader.feed(chunk, [&](const RunEvent& e) {
            read.push_back(formatEvent(e));
            model.onEvent(e, ++now);
        });
        model.onOutput(chunk);
    }
    check(read == byLine);

    model.endOutput();
    model.cancel(++now, true);
    check(model.finished() && model.runningStep() == -1);
    for (const StepRow& row : model.steps())
        check(row.state != StepState::Running && row.state != StepState::Waiting);
    check(!model.summary(0, now).empty());
    return 0;
}
