#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

// What `vesk` is asked to do on its command line.
namespace vesk::cli {

enum class Command { Window, Help, Version, Compile, Check };

struct Arguments {
    Command command = Command::Window;
    std::vector<std::string> maps;
    std::optional<std::string> settings;  // a stored settings' name
    std::optional<std::string> tools;     // the tools folder, over the state's
    std::optional<std::string> bsp;       // the folder receiving the .bsp, over the state's
    std::optional<std::string> junit;     // the JUnit report's file
    bool keepGoing = false;
    bool json = false;
    int jobs = 1;
};

// Bad usage; its text says what is wrong, without the program's name.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most maps compiled at once.
inline constexpr int kMaxJobs = 64;

// Reads the arguments after the program's name. No arguments, or any that do
// not begin with a command or --help / --version, leave the window to start
// (which ignores them, as it always has). Options take their value as the
// next argument or after "="; "--" ends the options. Throws UsageError.
Arguments parseArguments(const std::vector<std::string>& args);

// The text of --help.
std::string usageText();
// The text of --version.
std::string versionText();

}  // namespace vesk::cli
