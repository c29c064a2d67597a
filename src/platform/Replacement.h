#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

#include "platform/UniqueFd.h"

namespace vesk::platform::fs {

// The new content of a file, on its way in. It goes to a locked temporary file
// beside the target that replaces the target at commit(), so the target is
// either the whole new content or left as it was. When the folder takes no new
// file but the target exists and may be written, the target itself is
// rewritten. An existing target that is not a regular file, or that may not
// be written, is never replaced.
class Replacement {
public:
    // Opens the way in for path; false from ok() when path may not be written.
    explicit Replacement(const std::string& path);
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;
    ~Replacement();

    bool ok() const { return out_.ok(); }
    int fd() const { return out_.get(); }
    // The target itself is rewritten: it holds its old bytes until then.
    bool inPlace() const { return tempPath_.empty(); }

    // Makes the written content the target's. written is the content's
    // length, which cuts off the rest of a target rewritten in place. A new
    // file gets newFileMode when given; a replaced one keeps its permission
    // bits, and its owner and group as far as the user may set them. times,
    // when given, become the file's access and last-write times; on a file
    // rewritten in place only when the user may set them.
    bool commit(off_t written, std::optional<mode_t> newFileMode, const timespec* times = nullptr);

private:
    std::string target_;
    std::string tempPath_;
    std::optional<mode_t> existingMode_;
    uid_t existingOwner_ = 0;
    gid_t existingGroup_ = 0;
    // What the temporary file was made with, so that only what differs is set.
    mode_t tempMode_ = 0;
    uid_t tempOwner_ = 0;
    gid_t tempGroup_ = 0;
    UniqueFd out_;
};

}  // namespace vesk::platform::fs
