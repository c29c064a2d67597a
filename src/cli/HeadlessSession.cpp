/*
 * Loads the in-memory session by running the window's own start-up handler.
 */
#include "cli/HeadlessSession.h"

#include "handlers/StartUp.h"

namespace vesk::cli {

HeadlessSession::HeadlessSession(const platform::DataFolders& folders) {
    handlers::FormCreate(session_, folders);
}

}  // namespace vesk::cli
