/*
 * Turns the words of the command line into an Arguments value and holds the help and version
 * texts. parseArguments looks at the first word alone to choose the command, and passes the rest
 * to readCommand only for compile and check. Bad usage leaves as a UsageError exception, so a
 * returned value has passed the checks made here. Files and folders are not touched: names are
 * stored as given.
 */
#include "cli/Arguments.h"

#include <charconv>
#include <string_view>

#ifndef VESK_VERSION
// Lets the code build when the build passes no version.
#define VESK_VERSION "unknown"
#endif

namespace vesk::cli {

namespace {

// The option's name and its value given after "=", if any.
struct Split {
    std::string name;
    // Unset means no "=" was given; "--bsp=" gives an empty value instead, and the two are treated
    // differently.
    std::optional<std::string> value;
};

// Cuts at the first "=", so "--bsp=a=b" has the value "a=b". Words with a single dash stay whole.
Split split(const std::string& arg) {
    const size_t equals = arg.find('=');
    if (arg.rfind("--", 0) != 0 || equals == std::string::npos)
        return {arg, std::nullopt};
    return {arg.substr(0, equals), arg.substr(equals + 1)};
}

// The number must fill the whole text: "4x" stops early, and an empty text, a leading "+" or a
// number too large for int fails as well.
int jobCount(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc{} || stop != end || value < 1 || value > kMaxJobs)
        throw UsageError("--jobs takes a number from 1 to " + std::to_string(kMaxJobs) + ", not '" +
                         text + "'");
    return value;
}

// Reads the options and maps of compile or check from args[first].
void readCommand(Arguments& a, const std::vector<std::string>& args, size_t first) {
    // The command must be set before this is called, as it decides which options are known.
    const bool compile = a.command == Command::Compile;
    bool optionsOver = false;
    for (size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" and an empty word count as maps. After "--" every word does, which allows map
        // names that start with a dash.
        if (optionsOver || arg.empty() || arg[0] != '-' || arg == "-") {
            a.maps.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsOver = true;
            continue;
        }
        // "vesk compile --help" asks for the help, whatever else is given.
        if (arg == "--help" || arg == "-h") {
            // Starts afresh so that no option or map read so far stays in the result; returning
            // here also passes by the demand for a map below.
            a = Arguments{};
            a.command = Command::Help;
            return;
        }
        Split option = split(arg);
        // Without "=", this takes the next word and moves the loop's index past it, even if that
        // word starts with a dash. It must therefore run at most once per option.
        const auto value = [&]() -> std::string {
            if (option.value)
                return *option.value;
            if (i + 1 >= args.size())
                throw UsageError("option " + option.name + " needs a value");
            return args[++i];
        };
        // Rejects forms such as "--json=1" rather than ignoring the value.
        const auto flag = [&] {
            if (option.value)
                throw UsageError("option " + option.name + " takes no value");
            return true;
        };
        // The order counts for the job options: a bare "-j" is matched before the "-j8" form,
        // which would otherwise pass an empty number on. Options tied to compile fall through to
        // the unknown option error under check.
        if (option.name == "--settings")
            a.settings = value();
        else if (option.name == "--tools")
            a.tools = value();
        else if (option.name == "--bsp")
            a.bsp = value();
        else if (option.name == "--junit")
            a.junit = value();
        else if (option.name == "--json")
            a.json = flag();
        else if (compile && option.name == "--keep-going")
            a.keepGoing = flag();
        else if (compile && (option.name == "--jobs" || option.name == "-j"))
            a.jobs = jobCount(value());
        else if (compile && option.name.rfind("-j", 0) == 0 && !option.value)
            a.jobs = jobCount(option.name.substr(2));
        else
            throw UsageError("unknown option " + option.name + " for " +
                             (compile ? "compile" : "check"));
    }
    // Checked after the loop, since maps and options may come in any order.
    if (a.maps.empty())
        throw UsageError(std::string{"no map given to "} + (compile ? "compile" : "check"));
    if (a.junit && a.junit->empty())
        throw UsageError("--junit needs a file name");
}

}  // namespace

// No words at all, or a first word that is not known here, give the default Arguments without an
// error.
Arguments parseArguments(const std::vector<std::string>& args) {
    Arguments a;
    if (args.empty())
        return a;
    const std::string& first = args[0];
    if (first == "--help" || first == "-h") {
        a.command = Command::Help;
    } else if (first == "--version") {
        a.command = Command::Version;
    } else if (first == "compile" || first == "check") {
        a.command = first == "compile" ? Command::Compile : Command::Check;
        readCommand(a, args, 1);
        return a;
    } else {
        return a;
    }
    // Only --help and --version get this far, and they stand alone.
    if (args.size() > 1)
        throw UsageError("unexpected argument " + args[1]);
    return a;
}

// The range and default of --jobs are spelled out as text, so a change to kMaxJobs has to be
// repeated here.
std::string usageText() {
    return "Usage: vesk\n"
           "       vesk compile [OPTION]... MAP...\n"
           "       vesk check [OPTION]... MAP...\n"
           "       vesk --help | --version\n"
           "\n"
           "Without a command, vesk opens its window. The commands use the window's\n"
           "saved state (tool options, tools folder, BSP folder, WAD list) and save\n"
           "nothing back to it.\n"
           "\n"
           "  compile   writes each map's batch as COMPILE would and runs it\n"
           "  check     reports what compiling each map would need, without compiling\n"
           "\n"
           "Options:\n"
           "  --settings NAME  apply the stored settings NAME first\n"
           "  --tools DIR      use DIR as the tools folder\n"
           "  --bsp DIR        copy the compiled maps to DIR\n"
           "  --keep-going     run every step, also after one failed (compile)\n"
           "  -j, --jobs N     compile N maps at once, 1 to 64 (compile; default 1)\n"
           "  --json           print a machine-readable summary instead of text\n"
           "  --junit FILE     write a JUnit XML report to FILE\n"
           "  -h, --help       print this help and exit\n"
           "      --version    print the version and exit\n"
           "\n"
           "Exit status: 0 when every map compiled (or checked) without a problem,\n"
           "1 when a compile failed or found a leak, or a check found problems,\n"
           "2 for bad usage.\n";
}

std::string versionText() {
    // VESK_VERSION has to expand to a quoted string, as the fallback at the top does.
    return std::string{"vesk "} + VESK_VERSION + "\n";
}

}  // namespace vesk::cli
