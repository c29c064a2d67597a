#include "compile/CommandLines.h"

// Placeholder bodies; the compilation work replaces them.
namespace vesk::compile {
std::string CsgCommandLine(const core::Session&) { return {}; }
std::string BspCommandLine(const core::Session&) { return {}; }
std::string VisCommandLine(const core::Session&) { return {}; }
std::string RadCommandLine(const core::Session&) { return {}; }
std::string MapBaseName(const core::Session&) { return {}; }
void btnCompileClick(core::Session&) {}
void btnHalfLifeClick(core::Session&) {}
void btnWorldcraftClick(core::Session&) {}
}  // namespace vesk::compile
