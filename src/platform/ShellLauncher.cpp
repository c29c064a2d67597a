#include "platform/ShellLauncher.h"
