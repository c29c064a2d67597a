#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Starting a program, and ending it with everything it started.
//
// A program started here carries a mark in its environment, which every
// process it starts inherits, whether it stays its child, starts a session
// of its own or forks twice and is handed to init. The processes of a tree
// are then the program's descendants and every process that carries its
// mark. Wine's own processes (its server and the services it keeps beside
// it) serve every Windows program of the prefix and are never part of a
// tree, even when a run started them.
namespace vesk::platform {

// The environment variable that holds the marks, separated by ':'.
inline constexpr const char* kTreeMarkVariable = "VESK_TREE_MARKS";

// How a program is started beyond its arguments.
struct ChildPlan {
    enum class Group {
        Own,      // a process group of its own (its id is the program's)
        Session,  // a session of its own, with terminal as its terminal
    };

    std::vector<std::string> argv;  // argv[0] is a path
    std::string folder;             // where it starts; empty: our folder
    // "NAME=value" entries set over our environment.
    std::vector<std::string> environment;
    Group group = Group::Own;
    // With Session: a terminal that becomes the program's controlling
    // terminal and its three standard streams.
    int terminal = -1;
    // With Own: the group is given the terminal our standard input is (the
    // caller holds it), before the program's input may be replaced.
    bool takeTerminal = false;
    // A file opened for reading as standard input (for example /dev/null).
    std::string inputFile;
    // A file created or emptied as standard output and error.
    std::string outputFile;
    // Descriptors the program gets: {its number, our descriptor}, applied in
    // order after the files above. It keeps no other descriptor of ours
    // beyond the standard three.
    std::vector<std::pair<int, int>> descriptors;
    // Started by a child in a session of its own that exits at once: the
    // program belongs to init, is never ours to wait for and carries no mark.
    bool detached = false;
};

// A started program, or why it did not start.
struct StartedChild {
    // Where a start failed.
    enum class Stage { None, Pipe, Fork, Folder, InputFile, OutputFile, Exec };

    pid_t pid = -1;    // the program; -1 when detached or not started
    std::string mark;  // the mark its tree carries; empty when detached
    Stage failedAt = Stage::None;
    int error = 0;  // the errno of the failure

    bool started() const { return failedAt == Stage::None; }
};

// Starts the plan's program. Returns once the program runs (its exec has
// succeeded) or with the reason it could not start. A program that is not
// detached is our child: the caller waits for it.
StartedChild startChild(const ChildPlan& plan);

// One process of a tree as /proc shows it.
struct TreeProcess {
    pid_t pid = 0;
    pid_t parent = 0;
    bool ended = false;  // a zombie, not yet reaped by its parent
};

// The processes of a tree: root (when it is still there) and its
// descendants, and every process whose environment carries mark (none when
// mark is empty). Never this process, nor wine's own processes and what
// they started. A root of -1 stands for none: once a program is reaped its
// pid may be another's, and only its mark tells its processes.
std::vector<TreeProcess> treeProcesses(pid_t root, std::string_view mark);

// Sends signal to every living process of the tree, and SIGCONT after it so
// that a stopped one acts on it.
void signalTree(pid_t root, std::string_view mark, int signal);

// Ends the tree: SIGTERM to every process, up to grace for them to end,
// then SIGKILL to every one left, until none is left (or after a bounded
// wait, for a process the kernel holds). The ended processes that are our
// children are reaped, except keep, whose status is the caller's to read.
// A grace of zero kills at once.
void endTree(pid_t root, std::string_view mark, std::chrono::milliseconds grace, pid_t keep = -1);

// Makes this process the one that the orphans among its descendants are
// handed to, instead of init; false when the system refuses.
bool becomeSubreaper();

// Reaps every child of ours that has ended, except keep; never waits.
void reapEndedChildren(pid_t keep = -1);

// Whether name (a process's command name as /proc shows it) is one of wine's
// own processes: its server, and the services it starts beside it.
bool isWineOwnProcess(std::string_view name);

}  // namespace vesk::platform
